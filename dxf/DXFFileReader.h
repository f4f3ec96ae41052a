#pragma once
// Reads the geometry of an ASCII DXF drawing in one forward pass over its (group code, value)
// pairs: POINT, LINE, CIRCLE, ARC, TEXT, LWPOLYLINE and POLYLINE with its VERTEX and SEQEND. Each
// entity is built from its own groups only and completed at the next group 0, so an entity the
// reader does not know never adds to the one before it. Entities of block definitions are not part
// of the drawing's model space and are skipped; an INSERT is not expanded. Layers, colours, line
// types, widths and bulges are not read; coordinates stay as written.
#include <string>
#include <vector>

#include "dxf/DXFDefinitions.h"

namespace App {

class DXFFileReader {
public:
    std::vector<dxfpoint_struct> Points;
    std::vector<dxfline_struct> Lines;
    std::vector<dxfcircle_struct> Circles;
    std::vector<dxfarc_struct> Arcs;
    std::vector<dxftext_struct> Texts;

    // Appends what the file holds to the lists. False, with the lists untouched and LastError
    // saying why, when the file cannot be opened or is a binary DXF.
    bool Read(const std::string& fileName);
    const std::string& LastError() const { return lastError_; }

private:
    std::string lastError_;
};

}  // namespace App
