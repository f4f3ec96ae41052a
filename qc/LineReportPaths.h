#pragma once
// Where a line's QC report files lie: "QC_", the category's prefix and "_", the line name, "_" and
// the SPS file's base name (when the project asks for it), then the extension, in the report folder.
// Line names and codes come from survey files, so each part is made a safe file name: no folder
// separators, no "..", no control characters. The name always stays inside the folder.
#include <string>

namespace QC {

struct ReportFileParts {
    std::string ReportFolder;
    std::string ReportPrefix;
    // The line's QC name (Domain::SPS::QCLineName).
    std::string LineName;
    // The line's SPS file path as the line holds it.
    std::string SPSFilePath;
    bool IncludeSPSFileName = false;
};

// One part of a file name: trimmed, control characters, bytes that are not valid UTF-8 and
// \ / : * ? " < > | replaced by "_", and no ".." left (a part made only of dots becomes underscores).
std::string SafeFileNamePart(const std::string& text);

// The part of a file name that names a line, from its QC name: the name as a safe part. A QC name
// that keeps outer blanks, which a file name cannot show, has the number of its leading blanks and
// ".." before the part and ".." and the number of its trailing blanks after it, both counts even when
// one is 0: "        Q7" gives "8..Q7..0" and "Q7        " gives "0..Q7..8". No safe part holds "..",
// so the two counts are found again from any such name, and these are apart from each other and from
// every other line's ("9" after nine blanks and "9" before them are "9..9..0" and "0..9..9").
std::string LineFileNamePart(const std::string& qcName);

// The file name without folder, e.g. "QC_P1_1001_survey.pdf".
std::string ReportFileName(const ReportFileParts& parts, const std::string& extension);
// The folder joined with the file name; empty when the folder is empty.
std::string ReportFilePathFor(const ReportFileParts& parts, const std::string& extension);
// The path when a regular file is there, else the empty text.
std::string ExistingReportFile(const ReportFileParts& parts, const std::string& extension);

// The path as given when it names an existing directory (a folder to open), else empty.
std::string ExistingFolder(const std::string& folder);

}  // namespace QC
