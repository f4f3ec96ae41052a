#pragma once
// The fields of the CSV files the program writes for other programs to read, as RFC 4180 writes
// them: a field that holds the separator, a double quote, a carriage return or a line feed is put in
// double quotes with its quotes doubled; any other field is written as it is.
#include <string>
#include <string_view>
#include <vector>

namespace Utils {

std::string CsvField(std::string_view text, char separator = ',');
// The field at the end of out, without a copy of its own when it needs no quotes.
void AppendCsvField(std::string& out, std::string_view text, char separator = ',');
// The fields joined by the separator, each quoted as it needs; no line end.
std::string CsvLine(const std::vector<std::string>& fields, char separator = ',');

}  // namespace Utils
