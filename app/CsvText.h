#pragma once
// CSV text as RFC 4180 has it. Written: a field that holds the separator, a double quote, a carriage
// return or a line feed is put in double quotes with its quotes doubled; any other field is written
// as it is. Read: a field that begins with a double quote runs to its closing quote, a doubled quote
// in it standing for one and separators and line ends in it being the field's own; a quote anywhere
// else is an ordinary character, and a record ends at a CR LF, LF or CR outside quotes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Utils {

std::string CsvField(std::string_view text, char separator = ',');
// The field at the end of out, without a copy of its own when it needs no quotes.
void AppendCsvField(std::string& out, std::string_view text, char separator = ',');
// The fields joined by the separator, each quoted as it needs; no line end.
std::string CsvLine(const std::vector<std::string>& fields, char separator = ',');

// Where a record read from a text ends: its own text up to end (its line end left out), the next
// record from next; open when the text ended inside a quoted field.
struct CsvRecordEnd {
    std::size_t end = 0;
    std::size_t next = 0;
    bool open = false;
};
// The fields of the record that starts at `from`. With trim (files of other programs), unquoted
// fields lose their blanks, and blanks before and after a quoted field are no part of it.
CsvRecordEnd ReadCsvRecord(std::string_view text, std::size_t from, std::vector<std::string>& fields,
                           char separator = ',', bool trim = false);
// Every record of the text; a line end at its very end starts no further record.
std::vector<std::vector<std::string>> ReadCsvRecords(std::string_view text, char separator = ',');

}  // namespace Utils
