#pragma once
// The records the Setup window's format page shows: the H31 line-number format record and the first
// data record of the listed source, receiver and auxiliary files, from which the user finds the
// columns of line names and sequence numbers.
#include "project/OpenProjectState.h"
#include "project/ProjectHost.h"

#include <string>

namespace App {

struct file_headers {
    std::string H31;
    // Relation files have no first-record field.
    std::string SRecord1;
    std::string RRecord1;
    std::string ARecord1;
};

// Reads the files of each kind in list order until the header records have been taken (from the
// first file that has any) and a first data record has been read. False, with "Cannot open <path>"
// shown, at the first file that cannot be opened; fields filled before it keep their texts.
// With `held` (the store after a stopped read), a listed file the store does not hold whole as it
// is on disk is passed over: what shows nothing in the counts shows none of its records either.
bool ReadFileHeaders(const OpenProjectState& state, IProjectHost& host, file_headers& headers,
                     const OpenProjectState* held = nullptr);

}  // namespace App
