/*
 * Turns fields into CSV text and CSV text back into fields. Writing goes through AppendCsvField,
 * on which CsvField and CsvLine both rest; reading is one forward pass in ReadCsvRecord, which
 * ReadCsvRecords repeats from each returned next until the text is used up. No state is kept
 * between calls.
 */
#include "app/CsvText.h"

namespace Utils {

void AppendCsvField(std::string& out, std::string_view text, char separator) {
    // Without a terminating zero, so the view below is given its size.
    const char special[] = {separator, '"', '\r', '\n'};
    if (text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        // A quote is written twice: a"b comes out as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string CsvField(std::string_view text, char separator) {
    std::string field;
    AppendCsvField(field, text, separator);
    return field;
}

namespace {

// The cast keeps bytes from 0x80 up from counting as blanks where char is signed; control
// characters do count.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

CsvRecordEnd ReadCsvRecord(std::string_view text, std::size_t from, std::vector<std::string>& fields, char separator,
                           bool trim) {
    fields.clear();
    std::string field;
    bool quoted = false, wasQuoted = false;
    const auto endField = [&] {
        fields.emplace_back(trim && !wasQuoted ? std::string(Trimmed(field)) : std::move(field));
        field.clear();
        wasQuoted = false;
    };
    std::size_t i = from;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else
                quoted = false;
        } else if (c == '\r' || c == '\n') {
            break;
        } else if (c == separator) {
            endField();
        } else if (c == '"' && !wasQuoted && (trim ? Trimmed(field).empty() : field.empty())) {
            // Drops the blanks collected before the opening quote. wasQuoted outlasts the closing
            // quote, so a later quote in the same field is an ordinary character.
            field.clear();
            quoted = wasQuoted = true;
        } else if (!(trim && wasQuoted && IsBlank(c))) {
            field += c;
        }
    }
    // Runs even if nothing was collected, so a blank line gives one empty field.
    endField();
    CsvRecordEnd end{i, i, quoted};
    // For "a,b\r\n" end is 3 and next is 5; with no line end both are the text's size.
    if (i < text.size()) end.next = i + (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1);
    return end;
}

std::vector<std::vector<std::string>> ReadCsvRecords(std::string_view text, char separator) {
    std::vector<std::vector<std::string>> records;
    for (std::size_t at = 0; at < text.size();) {
        records.emplace_back();
        at = ReadCsvRecord(text, at, records.back(), separator).next;
    }
    return records;
}

std::string CsvLine(const std::vector<std::string>& fields, char separator) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += separator;
        AppendCsvField(line, fields[i], separator);
    }
    return line;
}

}  // namespace Utils
