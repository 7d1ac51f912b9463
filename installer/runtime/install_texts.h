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
// The status after a failed or aborted install, instead of the last file it was unpacking.
inline constexpr char kInstallNotDone[] = "Установка не выполнена";
inline constexpr char kInstalledSuffix[] = " успешно установлена!";
inline constexpr char kUninstallLinkPrefix[] = "Удаление ";
inline constexpr char kProgramFolderName[] = "Program Files";

// Mended failures: texts of our own.
inline constexpr char kNoTempFolder[] =
    "Не удалось создать временную папку для описания дистрибутива.";
// A setup program whose archive is cut short or damaged (an interrupted download): refused before
// anything is written, since part of a distribution must not pass for all of it.
inline constexpr char kSetupDamaged[] =
    "Программа установки повреждена или загружена не полностью. Загрузите её заново.";
inline constexpr char kNoProfile[] =
    "Программа установки повреждена: в ней нет описания дистрибутива «parcelo.ini».";
inline constexpr char kBadEntryName[] =
    "Программа установки повреждена: в ней есть файл с именем, которое Windows изменит или не "
    "примет: «";
inline constexpr char kBadEntryNameEnd[] = "». Ничего не установлено.";
inline constexpr char kFolderNeeded[] =
    "Укажите полный путь папки установки, например C:\\Program Files\\Программа.";
inline constexpr char kFolderNameEndsBadly[] =
    "Имя папки установки не может оканчиваться пробелом или точкой: «";
inline constexpr char kFolderTooLong[] =
    "Путь папки установки слишком длинный: пути установленных файлов не уместятся в 259 знаков. "
    "Выберите папку с более коротким путём.";
// What the uninstaller would refuse to work in, refused before anything is written.
inline constexpr char kFolderIsRoot[] = "Программу нельзя установить в корень диска: «";
inline constexpr char kFolderIsProtected[] =
    "Программу нельзя установить в системную папку или папку пользователя: «";
inline constexpr char kFolderNotUsable[] = "Папка установки задана недопустимым путём: «";
inline constexpr char kFolderPickAnother[] =
    "». Укажите отдельную папку для программы, например C:\\Program Files\\Программа.";
inline constexpr char kStartUpFailed[] =
    "Программа установки не может установить программу: её данные не прочитаны.";
inline constexpr char kBadProgramName[] =
    "Имя программы не годится для папки меню «Пуск» и записи в реестре: «";
inline constexpr char kInstallAbortedBeforeFiles[] =
    "Установка прервана. Файлы программы не установлены.";
// A file the install replaces is first set aside under its own name and this ending, and put
// back when the install does not finish.
inline constexpr char kSetAsideSuffix[] = ".parcelo-old";
inline constexpr char kCannotReplace[] = "Не удалось заменить файл «";
inline constexpr char kCannotReplaceEnd[] =
    "»: он открыт другой программой или недоступен. Закройте программу и повторите установку.";
// The ends of an install that did not finish: everything it did is undone.
inline constexpr char kInstallCancelled[] =
    "Установка отменена. Программа не установлена, всё осталось как было.";
inline constexpr char kInstallFailed[] =
    "Установка не выполнена. Программа не установлена, всё осталось как было.";
inline constexpr char kAskStop[] = "Прервать установку? Всё, что уже установлено, будет удалено.";
// Files to be replaced that other programs hold, found before anything is written.
inline constexpr char kFilesInUse[] =
    "Эти файлы нужно заменить, но они открыты другими программами:";
inline constexpr char kHeldBy[] = "Их используют программы:";
inline constexpr char kCloseAndRetry[] =
    "Закройте эти программы и нажмите «Повторить» или нажмите «Отмена»: ничего ещё не изменено.";
// An install over the program's earlier version: the user's changes are never lost.
inline constexpr char kSavedCopiesNote[] =
    "Файлы, изменённые после прежней установки, заменены новыми; изменённые сохранены рядом:";
inline constexpr char kKeptFilesNote[] =
    "Файлы прежней версии, изменённые после её установки, оставлены в папке программы:";
inline constexpr char kPartlyInstalled[] = " установлена, но эти файлы не установлены:";
inline constexpr char kMoreFiles[] = "…и ещё ";

// The command line: what is wrong with it, and the switches.
inline constexpr char kUnknownArgument[] = "Неизвестный параметр ";
inline constexpr char kArgumentWithoutValue[] = "Не указано значение параметра ";
inline constexpr char kArgumentRepeated[] = "Параметр указан дважды: ";
inline constexpr char kFolderNotLast[] =
    "Папка установки /D= должна быть последним параметром, а после неё указано ";
inline constexpr char kBadNameArgument[] =
    "В имени есть знаки, недопустимые в именах файлов или отсутствующие в кодировке системы: ";
inline constexpr char kFolderNotFullPath[] =
    "Папка установки /D= должна быть задана полным путём, например C:\\Program Files\\"
    "Программа, а задана ";
inline constexpr char kSwitchesHelp[] =
    "Параметры программы установки:\n"
    "/S — установить без окон и вопросов в предложенную папку или в папку /D=;\n"
    "/LOG=ФАЙЛ — записать в файл журнал установки;\n"
    "/D=ПАПКА — папка установки: последний параметр, пробелы в имени допустимы, кавычки не "
    "нужны.\n\n"
    "Например:\nSetup.exe /S /D=C:\\Program Files\\Программа\n\n"
    "Код завершения: 0 — программа установлена, 1 — не установлена, 2 — неверные параметры "
    "или программа установки повреждена.";

// A log that cannot be written does not stop the install; the user is told.
inline constexpr char kLogNotCreated[] =
    "Журнал установки не записан, установка продолжается без него. Не удалось создать файл «";
inline constexpr char kLogCutShort[] =
    "Журнал установки записан не полностью (возможно, диск заполнен): «";

// The install log (/LOG=FILE): the beginning of each line.
inline constexpr char kLogSetup[] = "Программа установки: ";
inline constexpr char kLogProgram[] = "Программа: ";
inline constexpr char kLogFolder[] = "Папка установки: ";
inline constexpr char kLogFile[] = "Файл: ";
inline constexpr char kLogNotInstalled[] = "Не установлен: ";
inline constexpr char kLogMoved[] = "Перенесён: ";
inline constexpr char kLogShortcut[] = "Ярлык: ";
inline constexpr char kLogRegistry[] = "Реестр: ";
inline constexpr char kLogMessage[] = "Сообщение: ";
inline constexpr char kLogError[] = "Ошибка: ";
inline constexpr char kLogDone[] = "Установка выполнена.";
inline constexpr char kLogInUse[] = "Открыт другой программой: ";
inline constexpr char kLogRemoved[] = "Удалён файл прежней версии: ";
inline constexpr char kLogKept[] = "Оставлен изменённый файл прежней версии: ";
inline constexpr char kLogSaved[] = "Сохранена копия изменённого файла: ";
inline constexpr char kLogCancelled[] = "Установка отменена пользователем.";
inline constexpr char kLogUndone[] = "Отменено: ";
inline constexpr char kLogNotUndone[] = "Не удалось вернуть: ";
inline constexpr char kLogFailed[] = "Установка не выполнена. Код завершения: ";

}  // namespace parcelo::installer
