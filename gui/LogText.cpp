/*
 * Searches, replaces, filters and prints the text of plain text controls, and reads and writes
 * that text as plain or rich text files. The search works on string positions, which the control
 * functions turn into cursor selections, so each find starts from the selection left by the one
 * before. ReadTextFile records encoding and line breaks in a TextFileFormat and hands out text
 * with plain line feeds; WriteTextFile uses the same format to restore both. A FilterSnapshot
 * keeps a text in a temporary file for as long as the object holds it.
 */
#include "gui/LogText.h"

#include "app/RichTextWriter.h"

#include <QByteArray>
#include <QPdfWriter>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/AtomicFileWriter.h"
#include "app/EightBitText.h"
#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "gui/DialogUtils.h"
#include "gui/MessageBoxes.h"
#include "gui/PaintedFiles.h"
#include "gui/ReplaceQuestion.h"
#include "gui/canvas/ShownText.h"

namespace Gui {

namespace {

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Looks only at the characters on either side; the ends of the text count as boundaries. Since the
// underscore is a word character, "cat" is not a whole word in "cat_1".
bool IsWholeWordAt(const QString& text, int pos, int length) {
    if (pos > 0 && IsWordChar(text[pos - 1])) return false;
    const int end = pos + length;
    return end >= text.size() || !IsWordChar(text[end]);
}

bool MatchesAt(const QString& text, int pos, const QString& find, const TextFindOptions& options) {
    const Qt::CaseSensitivity cs = options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (QStringView(text).mid(pos, find.size()).compare(find, cs) != 0) return false;
    return !options.WholeWord || IsWholeWordAt(text, pos, static_cast<int>(find.size()));
}

}  // namespace

// Searches from the selection without wrapping round and returns -1 if nothing is found. Downward
// it starts behind the selection; upward a match must end at or before the selection's start. In
// "abcabc" with the second "abc" selected, searching up gives 0 and searching down gives -1.
int FindTextPosition(const QString& text, const QString& find, int selStart, int selLength,
                     const TextFindOptions& options) {
    const int length = static_cast<int>(find.size());
    const int size = static_cast<int>(text.size());
    if (length == 0) return -1;
    if (options.Down) {
        const Qt::CaseSensitivity cs = options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (int from = selStart + selLength; from <= size - length;) {
            const int at = static_cast<int>(text.indexOf(find, from, cs));
            if (at < 0) return -1;
            if (!options.WholeWord || IsWholeWordAt(text, at, length)) return at;
            // Goes on by one character, not by the whole length, so that a match overlapping the
            // rejected one is still seen.
            from = at + 1;
        }
        return -1;
    }
    // The minimum keeps the first candidate wholly inside the text.
    for (int pos = std::min(selStart - length, size - length); pos >= 0; --pos)
        if (MatchesAt(text, pos, find, options)) return pos;
    return -1;
}

bool FindInTextControl(QPlainTextEdit* control, const QString& find, const TextFindOptions& options) {
    const QTextCursor cursor = control->textCursor();
    const int at = FindTextPosition(control->toPlainText(), find, cursor.selectionStart(),
                                    cursor.selectionEnd() - cursor.selectionStart(), options);
    if (at < 0) return false;
    QTextCursor found(control->document());
    // Plain text and document use the same positions, one per character with a line break counting
    // as one, so the index can be used directly.
    found.setPosition(at);
    // The match is left selected, which is where the next find starts and what ReplaceSelectedText
    // compares.
    found.setPosition(at + static_cast<int>(find.size()), QTextCursor::KeepAnchor);
    control->setFocus();
    control->setTextCursor(found);
    return true;
}

bool ReplaceSelectedText(QPlainTextEdit* control, const QString& find, const QString& replacement) {
    QTextCursor cursor = control->textCursor();
    const QString selected = cursor.selectedText();
    // The selection must equal the search text exactly, including case, whatever options found it.
    if (selected.isEmpty() || selected != find) return false;
    cursor.insertText(replacement);
    // The cursor now stands behind the replacement, so a following downward search does not find
    // the inserted text.
    control->setTextCursor(cursor);
    return true;
}

TextReplaceAllOutcome ReplaceAllInTextControl(QPlainTextEdit* control, const QString& find, const QString& replacement,
                                          bool matchCase, bool wholeWord) {
    TextReplaceAllOutcome outcome;
    QTextCursor cursor = control->textCursor();
    outcome.InSelection = cursor.hasSelection();
    const QString text = control->toPlainText();
    const int scopeStart = outcome.InSelection ? cursor.selectionStart() : 0;
    const int scopeEnd = outcome.InSelection ? cursor.selectionEnd() : static_cast<int>(text.size());
    // An empty search text would match at every position without moving on, and the loop below
    // would not end.
    if (find.isEmpty()) return outcome;

    // One pass over the scope: the text behind each inserted replacement is the original remainder,
    // so the result is built without rescanning what was inserted.
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int length = static_cast<int>(find.size());
    QString scope;
    int copied = scopeStart;
    int from = scopeStart;
    while (from + length <= scopeEnd) {
        const int at = static_cast<int>(text.indexOf(find, from, cs));
        // A match that reaches beyond the selection is not replaced, and later ones lie further
        // out still.
        if (at < 0 || at + length > scopeEnd) break;
        if (wholeWord) {
            // Directly behind a replacement, the left neighbour is the inserted text, not the
            // original. Replacing "-a-" with "x" as a whole word in "-a--a-" gives "x-a-": the
            // second match now follows the word character x and is skipped.
            const bool leftOk = at == copied && !scope.isEmpty() ? !IsWordChar(scope.back())
                                                                 : at == 0 || !IsWordChar(text[at - 1]);
            // The right neighbour is read from the full text, so a word that runs on past the
            // selection's end is not whole.
            const bool rightOk = at + length >= text.size() || !IsWordChar(text[at + length]);
            if (!leftOk || !rightOk) {
                // Only the search position moves; copied stays behind, so the skipped text is
                // still taken over with the next piece.
                from = at + 1;
                continue;
            }
        }
        scope += QStringView(text).mid(copied, at - copied);
        scope += replacement;
        copied = from = at + length;
        ++outcome.Count;
    }
    // Without a match the document, its undo history and the selection stay untouched.
    if (outcome.Count == 0) return outcome;
    scope += QStringView(text).mid(copied, scopeEnd - copied);

    QTextCursor edit(control->document());
    // The whole scope is exchanged as one edit, so a single undo takes all replacements back.
    edit.beginEditBlock();
    edit.setPosition(scopeStart);
    edit.setPosition(scopeEnd, QTextCursor::KeepAnchor);
    edit.insertText(scope);
    edit.endEditBlock();
    control->setTextCursor(edit);
    return outcome;
}

std::string ReplaceAllMessage(const TextReplaceAllOutcome& outcome) {
    return Utils::CountText(outcome.Count, "replacement", "") + " made " +
           (outcome.InSelection ? "throughout selection" : "throughout document");
}

bool LineHoldsPhrase(const QString& line, const QString& phrase, bool caseSensitive) {
    // Every line contains the empty string, so without this test an empty phrase would keep all
    // lines instead of none.
    if (phrase.isEmpty()) return false;
    return line.contains(phrase, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QStringList FilterLines(const QStringList& lines, const QString& phrase, bool caseSensitive,
                        const std::function<bool()>& keepGoing) {
    QStringList kept;
    for (const QString& line : lines) {
        // Stopping ends the loop but keeps the lines found so far.
        if (keepGoing && !keepGoing()) break;
        if (LineHoldsPhrase(line, phrase, caseSensitive)) kept.append(line);
    }
    return kept;
}

// Shows only the lines that hold the phrase. The stop flag is a reference because handlers run by
// processEvents may set it during the loop; the lines kept until then are shown all the same. The
// result is false only if the control was destroyed meanwhile.
bool FilterTextControl(QPlainTextEdit* control, const QString& phrase, bool caseSensitive, const bool& stop) {
    // A turn for the event loop at the first line and then this often: Esc is seen at once without
    // slowing a long text down.
    constexpr int PUMP_INTERVAL_MS = 30;
    // Events handled during the filtering may delete the control; the guard then becomes null.
    QPointer<QPlainTextEdit> guard(control);
    const QStringList lines = control->toPlainText().split(QLatin1Char('\n'));
    QElapsedTimer clock;
    bool first = true;
    const QStringList kept = FilterLines(lines, phrase, caseSensitive, [&] {
        // The first test must come first, as the clock has not been started then.
        if (first || clock.elapsed() >= PUMP_INTERVAL_MS) {
            first = false;
            QCoreApplication::processEvents();
            // Restarted after the events, so the time spent in them does not count towards the
            // interval.
            clock.start();
        }
        return guard && !stop;
    });
    if (!guard) return false;
    const bool modified = control->document()->isModified();
    control->setPlainText(kept.join(QLatin1Char('\n')));
    // Setting the plain text resets the modified flag, so the earlier state is put back.
    control->document()->setModified(modified);
    return true;
}

void PrintPlainText(QWidget* parent, const QString& text, const QFont& font, const QString& title,
                    const std::string& pdfProposal, bool tenthMargins) {
    QTextDocument copy;
    copy.setDefaultFont(font);
    copy.setPlainText(text);
    const auto print = [&](QPagedPaintDevice& device) {
        if (tenthMargins) {
            const QRectF page = device.pageLayout().fullRect(QPageLayout::Point);
            // Margins are a tenth of the page, cut to whole points: a page of 595 by 842 points
            // gets 59 at the sides and 84 at top and bottom.
            const double dx = static_cast<int>(page.width() * 0.1);
            const double dy = static_cast<int>(page.height() * 0.1);
            device.setPageMargins(QMarginsF(dx, dy, dx, dy), QPageLayout::Point);
        }
        copy.print(&device);
    };
    // With a printer installed the text goes to it without a dialog; otherwise the user is asked
    // for a PDF file.
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        QPrinter printer;
        printer.setDocName(title);
        print(printer);
        return;
    }
    QFileDialog dialog(parent, QStringLiteral("Print to PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Asked below, naming a file of the project as such.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters({QStringLiteral("PDF files (*.pdf)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    SetFileDialogFile(dialog, pdfProposal.empty() ? "" : Utils::ChangeFileExtension(pdfProposal, "pdf"), "");
    std::string chosen;
    if (!RunFileDialog(dialog, chosen) || !MayReplaceFile(chosen)) return;
    std::string error;
    if (!WritePdfFile(chosen, title, [&](QPdfWriter& pdf) {
            print(pdf);
            return true;
        }, &error))
        ShowErrorMessage("Unable to print to file:\n\n" + chosen + "\n\n" + error);
}

FilterSnapshot::FilterSnapshot() = default;
FilterSnapshot::~FilterSnapshot() = default;

// The new file is built in a local pointer and takes the place of the old one only when complete,
// so a failed write leaves the earlier snapshot usable.
bool FilterSnapshot::Write(const QString& text, std::string& error) {
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/velmor-filter-XXXXXX.txt"));
    const QByteArray bytes = text.toUtf8();
    // The flush brings out write errors that buffering would hold back until after success was
    // reported.
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush()) {
        error = file->errorString().toStdString();
        return false;
    }
    // Closing keeps the file on disk; the temporary file object removes it when destroyed, which
    // is how Delete and a later Write get rid of it.
    file->close();
    file_ = std::move(file);
    return true;
}

// The disk is asked as well, since the file can vanish while the object still holds its name.
bool FilterSnapshot::Exists() const { return file_ && QFile::exists(file_->fileName()); }

bool FilterSnapshot::Read(QString& text) const {
    if (!file_) return false;
    QFile in(file_->fileName());
    if (!in.open(QIODevice::ReadOnly)) return false;
    text = QString::fromUtf8(in.readAll());
    return true;
}

void FilterSnapshot::Delete() { file_.reset(); }

std::string FilterSnapshot::FileName() const { return file_ ? file_->fileName().toStdString() : std::string(); }

namespace {

// CR LF and a lone CR become LF, in one pass: a replace of "\r\n" moves the rest of the text at every
// line and took a third of a second on a report of half a million lines.
QString WithLineFeeds(const QString& text) {
    if (!text.contains(QLatin1Char('\r'))) return text;
    QString out;
    out.reserve(text.size());
    const QStringView all(text);
    qsizetype from = 0;
    for (qsizetype at; (at = text.indexOf(QLatin1Char('\r'), from)) >= 0;) {
        out.append(all.sliced(from, at - from));
        out.append(QLatin1Char('\n'));
        from = at + 1;
        // Skips the line feed of a pair so that it is not doubled: "a\r\nb\rc" becomes "a\nb\nc".
        if (from < text.size() && text[from] == QLatin1Char('\n')) ++from;
    }
    out.append(all.sliced(from));
    return out;
}

}  // namespace

bool ReadTextFile(const std::string& path, QString& text, TextFileFormat& format, std::string& error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A failed read also returns bytes, possibly none, so only the error state tells it from a
    // short or empty file.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString().toStdString();
        return false;
    }
    // Clears what an earlier file left in the caller's format, since the branches below set only
    // what they find.
    format = TextFileFormat{};
    if (bytes.startsWith("{\\rtf")) {
        format.WasRichText = true;
        text = RichTextToPlainText(bytes);
        return true;
    }
    // Shown as every survey text is; saved back in the same form.
    const std::string_view raw(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Bytes that are not valid UTF-8 mark the file as Latin-1, and WriteTextFile then writes one
    // byte per character again.
    format.Latin1 = !Utils::IsValidUtf8(raw);
    QString decoded = Gui::ShownText(raw);
    // The pair is tested first because it contains both single characters. A file with mixed line
    // breaks is therefore saved with the pair throughout.
    if (bytes.contains("\r\n"))
        format.LineBreak = QStringLiteral("\r\n");
    else if (bytes.contains('\n'))
        format.LineBreak = QStringLiteral("\n");
    else if (bytes.contains('\r'))
        format.LineBreak = QStringLiteral("\r");
    text = WithLineFeeds(decoded);
    return true;
}

namespace {

// Each step runs only if the one before succeeded, so Commit is not reached after a short write.
bool WriteBytes(const std::string& path, const QByteArray& bytes, std::string& error) {
    App::AtomicFileWriter writer(path);
    // Cleared so that an old error is not reported as the reason; if it is still 0 after a
    // failure, the general text is used.
    errno = 0;
    bool ok = writer.Create();
    if (ok) ok = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), writer.Stream()) ==
                 static_cast<std::size_t>(bytes.size());
    if (ok) ok = writer.Commit();
    if (!ok) error = errno != 0 ? std::strerror(errno) : "the file could not be written";
    return ok;
}

}  // namespace

bool WriteRichTextFile(const std::string& path, const QTextDocument& document, double tabStopInches,
                       std::string& error) {
    return WriteBytes(path, DocumentToRichText(document, tabStopInches), error);
}

QByteArray DocumentToRichText(const QTextDocument& document, double tabStopInches) {
    Utils::RichTextWriter rtf;
    // A step of zero or less sets no tab stops, and it would keep the loop below from ending.
    if (tabStopInches > 0.0) {
        std::vector<double> stops;
        // Stops are set up to, but not at, 11 inches: a step of 0.5 gives 21 stops from 0.5 to
        // 10.5.
        for (double at = tabStopInches; at < 11.0; at += tabStopInches) stops.push_back(at);
        rtf.SetTabStops(stops);
    }
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Paragraphs are ended between blocks, so no empty one follows the last.
        if (block != document.begin()) rtf.EndParagraph();
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            // Properties the fragment does not set itself are taken from the document's default
            // font.
            const QFont font = format.font().resolve(document.defaultFont());
            rtf.SetFont(font.family().toStdString(), font.fixedPitch());
            // A font sized in pixels has no point size; 0.75 converts at 96 pixels per inch, so 16
            // pixels become 12 points.
            rtf.SetSize(font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75);
            // Bold is either on or off here, so every weight above normal counts as bold.
            rtf.SetBold(font.weight() > QFont::Normal);
            rtf.SetItalic(font.italic());
            rtf.SetUnderline(font.underline());
            rtf.Write(fragment.fragment().text().toUtf8().toStdString());
        }
    }
    const std::string bytes = rtf.Document();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool WriteTextFile(const std::string& path, const QString& text, bool richText, const TextFileFormat& format,
                   std::string& error) {
    QByteArray bytes;
    if (richText) {
        bytes = PlainTextToRichText(text);
    } else {
        QString lines = text;
        if (format.LineBreak != QStringLiteral("\n")) lines.replace(QLatin1Char('\n'), format.LineBreak);
        bool latin1 = format.Latin1;
        // One character above 0xFF, such as U+20AC, does not fit Latin-1, so the whole file is
        // then written as UTF-8.
        for (const QChar c : lines)
            if (c.unicode() > 0xFF) latin1 = false;
        bytes = latin1 ? lines.toLatin1() : lines.toUtf8();
    }
    return WriteBytes(path, bytes, error);
}

// Extracts the text in one pass over the bytes. A stack holds the state of each open group, and
// all output goes through put, which drops fallback characters and the contents of skipped groups.
QString RichTextToPlainText(const QByteArray& rtf) {
    QString out;
    struct Group {
        bool Skip;
        int UnicodeSkip;
    };
    std::vector<Group> groups{{false, 1}};
    int skipChars = 0;
    const auto put = [&](QChar c) {
        if (skipChars > 0) {
            --skipChars;
            return;
        }
        if (!groups.back().Skip) out += c;
    };
    const int n = static_cast<int>(rtf.size());
    for (int i = 0; i < n; ++i) {
        const char c = rtf[i];
        if (c == '{') {
            // A new group starts with its parent's state, so everything nested in a skipped group
            // is skipped too; the closing brace brings the outer state back.
            groups.push_back(groups.back());
            continue;
        }
        if (c == '}') {
            // The base entry stays even with surplus closing braces, so groups.back() is valid
            // throughout.
            if (groups.size() > 1) groups.pop_back();
            continue;
        }
        // Raw line breaks only wrap the file's source; real ones come as control words or as an
        // escaped line break.
        if (c == '\r' || c == '\n') continue;
        if (c != '\\') {
            put(QChar::fromLatin1(c));
            continue;
        }
        if (++i >= n) break;
        const char d = rtf[i];
        if (d == '\\' || d == '{' || d == '}') {
            put(QChar::fromLatin1(d));
        } else if (d == '\'') {
            const bool ok = i + 2 < n;
            // Two hex digits follow the quote: \'e9 gives 0xE9, read as Latin-1. Cut off at the
            // end of the data, the value is 0.
            const int value = ok ? QByteArray(rtf.constData() + i + 1, 2).toInt(nullptr, 16) : 0;
            i += 2;
            put(QChar::fromLatin1(static_cast<char>(value)));
        } else if (d == '*') {
            // Marks a destination that readers may ignore, so the rest of the group is dropped.
            groups.back().Skip = true;
        } else if (d == '\r' || d == '\n') {
            put(QLatin1Char('\n'));
        } else if (std::isalpha(static_cast<unsigned char>(d))) {
            int j = i;
            while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const QByteArray word = rtf.mid(i, j - i);
            int k = j;
            if (k < n && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
                ++k;
                while (k < n && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
            }
            const bool hasParam = k > j;
            const int param = hasParam ? rtf.mid(j, k - j).toInt() : 0;
            // One space after a control word is its delimiter and not text; a second one would be
            // output.
            if (k < n && rtf[k] == ' ') ++k;
            // Stands on the last character used, because the loop adds one.
            i = k - 1;
            if (word == "par" || word == "line") {
                put(QLatin1Char('\n'));
            } else if (word == "tab") {
                put(QLatin1Char('\t'));
            } else if (word == "u" && hasParam) {
                // The parameter is a signed 16-bit number: -3 becomes 65533, which is U+FFFD.
                put(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)));
                skipChars = groups.back().UnicodeSkip;
            } else if (word == "uc" && hasParam) {
                groups.back().UnicodeSkip = param;
            } else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" ||
                       word == "pict" || word == "header" || word == "footer" || word == "listtable" ||
                       word == "listoverridetable" || word == "generator") {
                // These groups hold tables, pictures or page furniture rather than body text;
                // skipping ends with the group.
                groups.back().Skip = true;
            }
        }
    }
    return out;
}

QByteArray PlainTextToRichText(const QString& text) {
    Utils::RichTextWriter rtf;
    // A fixed-pitch font keeps columns aligned with spaces in line.
    rtf.SetFont("Courier New", true);
    rtf.SetSize(10);
    rtf.Write(text.toUtf8().toStdString());
    const std::string document = rtf.Document();
    return QByteArray(document.data(), static_cast<qsizetype>(document.size()));
}

}  // namespace Gui
