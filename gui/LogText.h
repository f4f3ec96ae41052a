#pragma once
// Text services the log viewer window and frame share: find and replace over a plain-text control,
// the line filter with its snapshot file, and reading and writing text files as they came.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QByteArray;
class QFont;
class QWidget;
class QPlainTextEdit;
class QTemporaryFile;
class QTextDocument;

namespace Gui {

struct TextFindOptions {
    bool Down = true;
    bool MatchCase = false;
    bool WholeWord = false;
};

// Down: the first occurrence at or after selection start + length. Up: the nearest occurrence that
// ends at or before the selection start. -1 when there is none.
int FindTextPosition(const QString& text, const QString& find, int selStart, int selLength,
                     const TextFindOptions& options);
// Selects the occurrence found from the control's selection; false (selection kept) when none.
bool FindInTextControl(QPlainTextEdit* control, const QString& find, const TextFindOptions& options);
// Replaces the selection when it is exactly the find text (case counts whatever the options).
bool ReplaceSelectedText(QPlainTextEdit* control, const QString& find, const QString& replacement);

struct TextReplaceAllOutcome {
    int Count = 0;
    bool InSelection = false;
};
// Every occurrence within the selection, or the whole text when nothing is selected; the search
// goes on behind each inserted text, so a replacement holding the find text ends. One undo step.
TextReplaceAllOutcome ReplaceAllInTextControl(QPlainTextEdit* control, const QString& find, const QString& replacement,
                                          bool matchCase, bool wholeWord);
// "3 replacements made throughout document".
std::string ReplaceAllMessage(const TextReplaceAllOutcome& outcome);

// An empty phrase is in no line.
bool LineHoldsPhrase(const QString& line, const QString& phrase, bool caseSensitive);
// The lines holding the phrase, in order; keepGoing() is asked between lines and ends the run with
// the lines found so far when it returns false.
QStringList FilterLines(const QStringList& lines, const QString& phrase, bool caseSensitive,
                        const std::function<bool()>& keepGoing);

// Keeps the control's lines that hold the phrase, in place and without touching its modified mark.
// The event loop gets a turn now and then, so that Esc (which sets stop) is seen; a stop keeps the
// lines found so far. False when the control was destroyed meanwhile.
bool FilterTextControl(QPlainTextEdit* control, const QString& phrase, bool caseSensitive, const bool& stop);

// Prints the text under the title, on a printer or, where there is none, into a PDF file the user
// picks (proposed beside pdfProposal); tenthMargins keeps a tenth of the page free on every side.
void PrintPlainText(QWidget* parent, const QString& text, const QFont& font, const QString& title,
                    const std::string& pdfProposal, bool tenthMargins);

// The whole text while a filter is in force, in a temporary file of the user's temporary folder
// that goes when the snapshot is dropped or the owner is destroyed.
class FilterSnapshot {
public:
    FilterSnapshot();
    ~FilterSnapshot();
    FilterSnapshot(const FilterSnapshot&) = delete;
    FilterSnapshot& operator=(const FilterSnapshot&) = delete;

    bool Write(const QString& text, std::string& error);
    bool Exists() const;
    bool Read(QString& text) const;
    void Delete();
    // Empty when there is no snapshot.
    std::string FileName() const;

private:
    std::unique_ptr<QTemporaryFile> file_;
};

// How a text file was stored, so that writing it back keeps its bytes.
struct TextFileFormat {
    bool Latin1 = false;
    QString LineBreak = QStringLiteral("\r\n");
    bool WasRichText = false;
};

// UTF-8 when the bytes are valid UTF-8, else Latin-1; CR LF, LF and CR lines. A rich-text file
// shows its text without the control words.
bool ReadTextFile(const std::string& path, QString& text, TextFileFormat& format, std::string& error);
// Written through a temporary file renamed over the target, so a failed write keeps the old file.
bool WriteTextFile(const std::string& path, const QString& text, bool richText, const TextFileFormat& format,
                   std::string& error);
// A document with its fonts, sizes, bold, italic and underline as rich text; tab stops every
// tabStopInches, so that columns line up as they do on the screen.
bool WriteRichTextFile(const std::string& path, const QTextDocument& document, double tabStopInches,
                       std::string& error);
QString RichTextToPlainText(const QByteArray& rtf);
QByteArray PlainTextToRichText(const QString& text);
QByteArray DocumentToRichText(const QTextDocument& document, double tabStopInches);

}  // namespace Gui
