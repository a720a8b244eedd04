#pragma once
// Helpers shared by plotdesk's tests and benchmark: a drawing made of plotter
// calls (from the plotting library's tests), a large SVG document, and a
// capture of the message boxes the program shows.

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "plotdesk/messages.h"
#include "plotting/script_drawing_testing.h"

// Records the message boxes shown while it lives, instead of showing them.
class MessageCapture {
 public:
  MessageCapture()
      : previous(ui::SetMessageBox([this](QWidget*, const QString& text, const QString& caption) {
          texts << text;
          captions << caption;
        })) {}
  ~MessageCapture() { ui::SetMessageBox(previous); }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  QStringList texts, captions;

 private:
  ui::MessageBoxFn previous;
};

// An SVG document of at least `bytes` bytes: polylines of eight points across
// a 400 x 280 mm page. False when it could not be written.
inline bool WriteLargeSvg(const QString& name, size_t bytes) {
  std::string text =
      "<svg xmlns='http://www.w3.org/2000/svg' width='400mm' height='280mm' viewBox='0 0 400 280'>\n";
  for (unsigned long n = 0; text.size() < bytes; ++n) {
    text += "<polyline fill='none' stroke='#ff0000' points='";
    for (unsigned long i = 0; i < 8; ++i)
      text += std::to_string((n * 7919 + i * 37) % 400) + "," +
              std::to_string((n * 104729 + i * 53) % 280) + " ";
    text += "'/>\n";
  }
  text += "</svg>\n";
  QFile f(name);
  return f.open(QIODevice::WriteOnly) &&
         f.write(text.data(), qint64(text.size())) == qint64(text.size());
}
