#pragma once
// The chain of segments that a pick on one segment of a drawing selects: the segments joined end to
// start with it, found in one pass forward and one backward over the list, coordinates compared
// exactly. A segment of a polyline or hatch boundary chains within its own outline only, so that
// neighbouring outlines that share vertices stay apart; a lone LINE chains through other lone
// LINEs and stops at a vertex where more than two segments meet.
#include <cstdint>
#include <vector>

#include "dxf/DXFDefinitions.h"

namespace App {

// Indexes into lines, in chain order; picked must be an index of lines.
std::vector<std::uint32_t> DXFLineChain(const std::vector<dxfline_struct>& lines, std::uint32_t picked);

}  // namespace App
