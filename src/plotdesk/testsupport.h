#pragma once
// Helpers shared by plotdesk's tests: a drawing made of plotter calls (from the
// plotting library's tests), and a capture of the message boxes the program shows.

#include <QString>
#include <QStringList>
#include <functional>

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
