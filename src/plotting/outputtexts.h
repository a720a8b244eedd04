#pragma once
// The texts an output of a drawing tells the user in plotline and in plotdesk
// alike, in the classic wording; each is translated with Tr where it is shown,
// and plotline ends its lines with a line feed of its own.

#include "platform/l10n.h"

namespace OutputTexts {

inline constexpr const char* kTooLarge =
    N_("Чертеж слишком велик для оптимизации: порядок файла сохранен");
// Before the port's own reason.
inline constexpr const char* kPortNotOpened = N_("Не удалось открыть порт ");
// Before the line's own reason.
inline constexpr const char* kLineLost = N_("Связь с плоттером потеряна: ");
inline constexpr const char* kNotCreated = N_("Ошибка создания файла");
// Around the name of an output file that is the drawing's own file.
inline constexpr const char* kSameFileBefore = N_("Ошибка: выходной файл `");
inline constexpr const char* kSameFileAfter = N_("' совпадает с входным");

}  // namespace OutputTexts
