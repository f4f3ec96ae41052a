#pragma once
// A count of the changes to the store that leave a line's lists where they are and as long as they
// were, but move, renumber or replace the records in them: sorts in place, reads, removals and
// renumbering. What an index of the records compares before it is used, beside the lists' places
// and sizes, which every other change alters.
#include <cstdint>

namespace Domain::SPS {

std::uint64_t RecordEdits();
void NoteRecordEdit();

// Called after every edit counted, on the thread that made it, so that what holds an index of the
// records lets it go at once instead of holding its memory through the read that follows.
using RecordEditListener = void (*)();
void SetRecordEditListener(RecordEditListener listener);

}  // namespace Domain::SPS
