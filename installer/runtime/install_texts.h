// The installer's own texts, shared by every stub and the unattended install (UTF-8; the
// runtime hands them to the window in the system's ANSI code page through LocalText).
#pragma once

namespace parcelo::installer {

inline constexpr char kApplicationTitle[] = "Setup Parcelo";
inline constexpr char kCaptionPrefix[] = "Setup: ";
inline constexpr char kProfileName[] = "parcelo.ini";
inline constexpr char kUnpackingFiles[] = "Распаковка файлов...";
inline constexpr char kUnpackingPrefix[] = "Распаковка: ";
inline constexpr char kRegistering[] = "Регистрация компонентов...";
inline constexpr char kInstallDone[] = "Установка выполнена";
inline constexpr char kInstalledSuffix[] = " успешно установлена!";
inline constexpr char kUninstallLinkPrefix[] = "Удаление ";
inline constexpr char kProgramFolderName[] = "Program Files";

// Mended failures: texts of our own.
inline constexpr char kNoTempFolder[] =
    "Не удалось создать временную папку для описания дистрибутива.";
inline constexpr char kNoProfile[] =
    "Программа установки повреждена: в ней нет описания дистрибутива «parcelo.ini».";
inline constexpr char kFolderNeeded[] =
    "Укажите полный путь папки установки, например C:\\Program Files\\Программа.";
inline constexpr char kStartUpFailed[] =
    "Программа установки не может установить программу: её данные не прочитаны.";
inline constexpr char kBadProgramName[] =
    "Имя программы не годится для папки меню «Пуск» и записи в реестре: «";
inline constexpr char kInstallAborted[] = "Установка прервана. Установлены не все файлы.";
inline constexpr char kPartlyInstalled[] = " установлена, но эти файлы не установлены:";
inline constexpr char kMoreFiles[] = "…и ещё ";

}  // namespace parcelo::installer
