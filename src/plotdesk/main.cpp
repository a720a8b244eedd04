#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "hpgl/hpgl.h"
#include "platform/console_text.h"
#include "platform/l10n.h"
#include "platform/version_text.h"
#include "plotdesk/icons.h"
#include "plotdesk/plotterapp.h"
#include "plotdesk/qttranslation.h"

namespace {

const char* const kHelp = N_(
    "Применение: plotdesk [ключи Qt] [чертеж]\n"
    "Оконный драйвер плоттера СМ-6470: показывает чертеж HPGL, SVG или .647 на\n"
    "листе, чертит его на плоттере через последовательный порт или записывает\n"
    "поток команд плоттера в файл .647.\n"
    "\n"
    "  чертеж       файл HPGL, SVG или .647, который открыть при запуске\n"
    "  ключи Qt     ключи любой программы Qt: -platform, -display, -geometry и\n"
    "               другие (по умолчанию платформа и дисплей из окружения)\n"
    "      --help     эта справка\n"
    "      --version  версия и лицензия\n"
    "\n"
    "Бумага, порт, положение чертежа и остальное задаются в меню \"Настройки\" и\n"
    "\"Файл\" / \"Настроить плоттер\". Порт COMn - устройство из переменной\n"
    "CM6470_COMn, иначе /dev/ttyS(n-1).\n");

// --help and --version answer on the standard output without a display: before
// QApplication, which would need one. -1 when neither is asked for.
int HelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const bool help = std::strcmp(argv[i], "--help") == 0;
    if (!help && std::strcmp(argv[i], "--version") != 0) continue;
    PutText(help ? Tr(kHelp) : VersionText("plotdesk").c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  UseUserLanguage();
  if (const int status = HelpOrVersion(argc, argv); status >= 0) return status;
  QApplication app(argc, argv);
  // QApplication has set the process's locale from the environment: gettext's
  // messages locale goes back to the one the choice needs, and numbers to the
  // C locale's form, in which the settings file, the mechanics' text and SVG
  // documents have them (a Russian decimal comma made "lift=0.03" unreadable).
  // Qt shows numbers in the user's form by its own locale all the same.
  UseUserLanguage();
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(Tr(PlotterApp::kName));
  QApplication::setWindowIcon(Icons::Icon("1001"));
  QtTranslation qtTexts;
  PlotterApp plotter(CommandLineFile(QApplication::arguments()), DeskSettings::DefaultPath());
  plotter.InitMainWindow();
  // Whatever state the caller asked for, the window starts in its normal size.
  plotter.Frame()->showNormal();
  const int status = app.exec();
  finish_hpgl_log();
  return status;
}
