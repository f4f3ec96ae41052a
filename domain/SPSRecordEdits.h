#pragma once
// A count of the changes to the store that leave a line's lists where they are and as long as they
// were, but move, renumber or replace the records in them: sorts in place, reads, removals and
// renumbering. What an index of the records compares before it is used, beside the lists' places
// and sizes, which every other change alters.
#include <cstdint>

namespace Domain::SPS {

std::uint64_t RecordEdits();
void NoteRecordEdit();

}  // namespace Domain::SPS
