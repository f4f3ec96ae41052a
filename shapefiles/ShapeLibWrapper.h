#pragma once
// The one place that calls shapelib: one object per shapefile set (".shp", ".shx", ".dbf").
// Nothing here throws or reports; results show in flags, counts, indexes and objects.
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <shapefil.h>

#include "shapefiles/ShapeRecords.h"

namespace App::Shapefiles {

class ShapeLibWrapper {
public:
    enum FieldType : std::int32_t { FieldText = 0, FieldInteger = 1, FieldReal = 2 };

    explicit ShapeLibWrapper(const std::string& fileName);
    ~ShapeLibWrapper();
    ShapeLibWrapper(const ShapeLibWrapper&) = delete;
    ShapeLibWrapper& operator=(const ShapeLibWrapper&) = delete;

    const std::string& FileName() const { return fileName_; }

    // Shape kind: 0 other, 1 point, 2 polyline, 3 polygon, 4 multipoint. Dimension: 0 plain,
    // 1 with measures, 2 or 3 with Z. Answers 0 for a pair outside the table.
    static std::int32_t ShapeTypeFor(std::int32_t kind, std::int32_t dimension);
    static std::int32_t ShapeKindOf(std::int32_t shapeType);
    static bool TypeHasZOrM(std::int32_t shapeType);

    bool OpenSHP();
    bool CreateSHP(std::int32_t kind, std::int32_t dimension);
    void CloseSHP();
    std::int32_t GetShapeKind() const { return shapeKind_; }
    std::int32_t GetShapeType() const { return shapeType_; }
    std::int32_t GetShapeCount() const { return shapeCount_; }
    bool HasZOrMValues() const { return TypeHasZOrM(shapeType_); }
    // Whether the open shape file ends where its index says its records end: a shape file and an
    // index of different sets disagree there.
    bool IndexFitsShapeFile() const;
    // The open shape file's size in bytes, as its header gives it; 0 when none is open.
    std::uint64_t ShapeFileBytes() const { return shp_ ? std::uint64_t{shp_->nFileSize} : 0; }
    // The open shape file's real length in bytes, measured on the file; 0 when none is open.
    std::uint64_t ShapeFileLength() const;
    SHPObject* ReadShape(std::int32_t shapeIndex);
    static shPoint_struct GetVertex(const SHPObject* shape, std::int32_t vertex);
    SHPObject* CreatePointShape(std::int32_t shapeId, const shPoint_struct& point);
    std::int32_t WriteShape(SHPObject* shape);
    static void DestroyShape(SHPObject* shape);

    bool OpenDBF();
    bool CreateDBF();
    void CloseDBF();
    bool IsDBFOpen() const { return dbf_ != nullptr; }
    std::int32_t GetFieldCount();
    std::int32_t GetRecordCount();
    void GetFieldNames(std::vector<std::string>& names);
    std::int32_t AddField(std::int32_t typeCode, const std::string& name, std::int32_t width,
                          std::int32_t decimals);
    // Width and decimals of a field; false when there is no such field.
    bool GetFieldFormat(std::int32_t field, std::int32_t& width, std::int32_t& decimals);
    // A value wider than its field is refused (false, nothing written), never cut.
    bool WriteStringAttribute(std::int32_t record, std::int32_t field, const std::string& value);
    bool WriteIntegerAttribute(std::int32_t record, std::int32_t field, std::int32_t value);
    bool WriteDoubleAttribute(std::int32_t record, std::int32_t field, double value);
    bool ReadStringAttribute(std::int32_t record, std::int32_t field, std::string& value);
    bool ReadDoubleAttribute(std::int32_t record, std::int32_t field, double& value);

    // True once a write, flush or close of any file of the set failed, or the library reported an
    // error while writing; such a set is incomplete.
    bool WriteFailed() const { return writeFailed_; }
    // The library's last diagnostic, for messages.
    const std::string& LastLibraryMessage() const { return libraryMessage_; }

    // Used by the file hooks.
    // Keeps the system's reason of the first failed write (errno as the failing call left it).
    void NoteWriteFailure() {
        if (!writeFailed_ || writeErrno_ == 0) writeErrno_ = errno;
        writeFailed_ = true;
    }
    // The system's text for the first failed write; empty when none had a reason.
    std::string WriteFailureReason() const { return writeErrno_ ? std::strerror(writeErrno_) : std::string(); }
    void NoteLibraryMessage(const char* message);

private:
    bool WriteFormatted(std::int32_t record, std::int32_t field, const std::string& text, bool rightAligned);
    // A text of the table as UTF-8: kept when it is valid UTF-8, else read as Latin-1.
    std::string TableText(std::string_view text) const;

    std::string fileName_;
    SHPHandle shp_ = nullptr;
    DBFHandle dbf_ = nullptr;
    std::int32_t shapeKind_ = 0;
    std::int32_t shapeType_ = 0;
    std::int32_t shapeCount_ = 0;
    bool writing_ = false;
    bool writeFailed_ = false;
    int writeErrno_ = 0;
    bool utf8_ = false;  // the table declares UTF-8
    std::string libraryMessage_;
};

}  // namespace App::Shapefiles
