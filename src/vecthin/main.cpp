#include "vecthin/vecthin.h"

int main(int argc, char** argv) { return vecthin_main(argc, argv); }
