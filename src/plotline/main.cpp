#include "plotline/plotline.h"

int main(int ac, char** av) { return plotline_main(ac, av); }
