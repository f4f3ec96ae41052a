#pragma once
// Reads the geometry of an ASCII DXF drawing in one forward pass over its (group code, value)
// pairs: POINT, LINE, CIRCLE, ARC, TEXT, LWPOLYLINE, POLYLINE with its VERTEX and SEQEND, the
// boundary paths of HATCH (polyline paths, line and arc edges) and INSERT, which places a block of
// the BLOCKS section by its base point, scale, rotation and column/row array, nested blocks too.
// Each entity is built from its own groups only and completed at the next group 0, so an entity the
// reader does not know never adds to the one before it. Layers, colours, line types, widths and
// bulges are not read; coordinates stay as written.
#include <cstdint>
#include <functional>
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
    // The most records that block references may add to one drawing: nested arrays of blocks grow
    // as a power of their depth, and a file of a few lines could otherwise ask for more than any
    // memory holds. The references beyond are left out, with a message.
    std::size_t MaxInsertedRecords = 10'000'000;
    // Asked now and then while Read reads, with the bytes read and the file's size; false stops the
    // read, which then leaves the lists untouched and answers false with no LastError (Stopped()).
    std::function<bool(std::int64_t done, std::int64_t total)> Progress;

    // Appends what the file holds to the lists. False, with the lists untouched and LastError
    // saying why, when the file cannot be opened or is a binary DXF.
    bool Read(const std::string& fileName);
    const std::string& LastError() const { return lastError_; }
    bool Stopped() const { return stopped_; }
    // What the last Read left out, one message each, naming the file's line and the entity: an
    // integer group that is no whole number in its range, a reference to a block that is missing or
    // holds itself. The rest of the drawing is read all the same.
    const std::vector<std::string>& EntityErrors() const { return entityErrors_; }

private:
    std::string lastError_;
    bool stopped_ = false;
    std::vector<std::string> entityErrors_;
};

}  // namespace App
