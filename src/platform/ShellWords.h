#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Splitting a parameter text into a program's arguments, without ever handing it to a
// shell: quotes and backslashes group and escape as a shell would, and nothing else
// is interpreted. No "$", backquote, glob, ";", "|", redirection or "#" has any effect
// beyond being a character of an argument.

// Splits the text the way a POSIX shell splits words:
// - blanks (space, tab, line breaks) outside quotes separate arguments, and runs of
//   them count as one;
// - '...' keeps everything up to the next ' as it stands;
// - "..." keeps everything up to the next unescaped ", where a backslash escapes only
//   $ ` " \ and a line break (which it removes); other backslashes stay;
// - outside quotes a backslash keeps the next character as it stands (a backslash
//   before a line break removes both);
// - quoted and unquoted parts next to each other make one argument (--opt="a b" is
//   the one argument --opt=a b), and "" or '' alone is an empty argument.
// A quote left open runs to the end of the text.
QStringList SplitShellWords(QStringView text);

// The word written so that SplitShellWords gives it back unchanged: as it stands when
// it holds nothing a shell would treat specially, otherwise in single quotes.
QString QuoteShellWord(const QString &word);
// The words quoted and joined by single blanks; SplitShellWords gives them back.
QString JoinShellWords(const QStringList &words);

// Splits the text the way Windows programs split their command line (the rules of the
// Microsoft C runtime and CommandLineToArgvW), for programs run through Wine:
// - spaces and tabs outside quotes separate arguments;
// - "..." groups, and "" inside quotes is one literal ";
// - backslashes are literal, except before a ": 2n backslashes and a " give n
//   backslashes and a quote that groups; 2n+1 backslashes and a " give n backslashes
//   and a literal ".
// So "C:\Games\My Game\save" keeps its backslashes, as the Windows program expects.
QStringList SplitWindowsArguments(QStringView text);
