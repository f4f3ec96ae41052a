/*
 * Runs shapelib on one set of files through the program's own file hooks. A wrapper method that
 * may reach the disk names itself as the current wrapper with CallScope, the library calls the
 * hooks, and a file opened meanwhile keeps that wrapper as its owner. Hooks report failed writes
 * back to the owner, where they stay in writeFailed_. Shapes or a table must be opened or created
 * before anything is read or written, and fields added before records. Buffered data and headers
 * reach the disk as late as closing, so WriteFailed gives its final answer only after CloseSHP and
 * CloseDBF.
 */
#include "shapefiles/ShapeLibWrapper.h"

#include "app/EightBitText.h"

#include <cstdio>

#include "shapefiles/ShapeText.h"

namespace App::Shapefiles {

namespace {

// shapelib's default file hooks neither tell us that a buffered write failed nor read numbers
// independently of the locale; these do both. The wrapper that opened a file is the one told.
thread_local ShapeLibWrapper* currentWrapper = nullptr;

// Names the wrapper that hooks called on this thread belong to. The earlier one is put back at the
// end, so scopes may nest and no pointer to a finished wrapper stays behind.
class CallScope {
public:
    explicit CallScope(ShapeLibWrapper* w) : previous_(currentWrapper) { currentWrapper = w; }
    ~CallScope() { currentWrapper = previous_; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    ShapeLibWrapper* previous_;
};

// The library seeks before every record it writes, and each seek flushes the stream buffer: a
// seek to where the stream already stands is skipped, which keeps large writes buffered. C needs
// a real seek between writing and reading, so one is made when the direction changes.
struct HookFile {
    FILE* fp;
    ShapeLibWrapper* owner;
    // Kept in step by every hook that moves the stream, so that HookSeek and HookTell can answer
    // without asking the system.
    off_t position = 0;
    enum { None, Reading, Writing } last = None;
};

HookFile* AsHookFile(SAFile file) { return reinterpret_cast<HookFile*>(file); }

// The owner is fixed here, so the library call that opens a file must run inside a CallScope.
// Without one the owner is null and failed writes on the file go unnoticed.
SAFile HookOpen(const char* name, const char* access)
{
    FILE* fp = std::fopen(name, access);
    if (!fp)
        return nullptr;
    return reinterpret_cast<SAFile>(new HookFile{fp, currentWrapper});
}

bool Turn(HookFile* f, decltype(HookFile::last) direction)
{
    // A skipped seek leaves `last` as it was, so the seek that C demands is made up for here.
    // After writing 100 bytes from the start, a seek to 100 is skipped, and a read that follows
    // first seeks to 100 for real.
    if (f->last != HookFile::None && f->last != direction && fseeko(f->fp, f->position, SEEK_SET) != 0)
        return false;
    f->last = direction;
    return true;
}

SAOffset HookRead(void* p, SAOffset size, SAOffset count, SAFile file)
{
    if (size == 0 || count == 0)
        return 0;
    HookFile* f = AsHookFile(file);
    if (!Turn(f, HookFile::Reading))
        return 0;
    // Reading in single bytes shows how far a short read got. With size 4 and count 3, ten bytes
    // read move the position by 10 and return 2 whole items.
    const size_t bytes = std::fread(p, 1, size * count, f->fp);
    f->position += static_cast<off_t>(bytes);
    // After a read error C leaves the stream's place undetermined, so the counted position is
    // replaced by the stream's own.
    if (bytes != size * count)
        f->position = ftello(f->fp);
    return bytes / size;
}

SAOffset HookWrite(void* p, SAOffset size, SAOffset count, SAFile file)
{
    if (size == 0 || count == 0)
        return 0;  // the library hands a null buffer for a table without fields
    HookFile* f = AsHookFile(file);
    size_t bytes = 0;
    if (Turn(f, HookFile::Writing))
        bytes = std::fwrite(p, 1, size * count, f->fp);
    f->position += static_cast<off_t>(bytes);
    // A failed turn leaves `bytes` at 0 and so is reported like a short write. The report comes
    // right after the failing call because NoteWriteFailure reads errno.
    if (bytes < size * count && f->owner)
        f->owner->NoteWriteFailure();
    return bytes / size;
}

SAOffset HookSeek(SAFile file, SAOffset offset, int whence)
{
    HookFile* f = AsHookFile(file);
    // Only absolute seeks can be compared with the position; seeks from the end or the current
    // place are carried out. A stream just opened or really moved has `last` at None and is also
    // sought for real.
    if (whence == SEEK_SET && static_cast<off_t>(offset) == f->position && f->last != HookFile::None)
        return 0;
    if (fseeko(f->fp, static_cast<off_t>(offset), whence) != 0)
        return static_cast<SAOffset>(-1);
    f->position = ftello(f->fp);
    f->last = HookFile::None;
    return 0;
}

SAOffset HookTell(SAFile file) { return static_cast<SAOffset>(AsHookFile(file)->position); }

int HookFlush(SAFile file)
{
    HookFile* f = AsHookFile(file);
    // Data that fwrite accepted may still sit in the buffer, so a full disk can show up first here
    // or in HookClose.
    const int result = std::fflush(f->fp);
    if (result != 0 && f->owner)
        f->owner->NoteWriteFailure();
    return result;
}

int HookClose(SAFile file)
{
    HookFile* f = AsHookFile(file);
    const int result = std::fclose(f->fp);
    if (result != 0 && f->owner)
        f->owner->NoteWriteFailure();
    // The stream is gone even when fclose fails, so its record is freed either way.
    delete f;
    return result;
}

int HookRemove(const char* name) { return std::remove(name); }

// The library passes no file with a message, so the current wrapper is the only way to tell whose
// it is.
void HookError(const char* message)
{
    if (currentWrapper)
        currentWrapper->NoteLibraryMessage(message);
}

double HookAtof(const char* text) { return ParseLeadingReal(text ? text : ""); }

SAHooks* Hooks()
{
    static SAHooks hooks = [] {
        SAHooks h;
        // The defaults must come first: they fill every hook, and the lines below then replace
        // some of them.
        SASetupDefaultHooks(&h);
        h.FOpen = HookOpen;
        h.FRead = HookRead;
        h.FWrite = HookWrite;
        h.FSeek = HookSeek;
        h.FTell = HookTell;
        h.FFlush = HookFlush;
        h.FClose = HookClose;
        h.Remove = HookRemove;
        h.Error = HookError;
        h.Atof = HookAtof;
        return h;
    }();
    return &hooks;
}

bool IsUtf8CodePage(const char* codePage)
{
    if (!codePage)
        return false;
    const std::string page = LowerText(codePage);
    return page == "utf-8" || page == "utf8" || page == "65001";
}

// A text cut at the width of its field may end inside a character.
std::string_view WithoutCutCharacter(std::string_view text)
{
    // Steps back over the continuation bytes at the end to find the lead byte of the last
    // character. For "ab" followed by E2 82, start goes from 4 to 3 and the lead is E2, which
    // promises 3 bytes. Only 2 are there, so "ab" is returned; with the third byte AC present the
    // text stays whole.
    size_t start = text.size();
    while (start > 0 && start + 4 > text.size() && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    // The text is empty or holds nothing but continuation bytes, so there is no lead byte to judge
    // by.
    if (start == 0)
        return text;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return lead >= 0xC0 && text.size() - (start - 1) < length ? text.substr(0, start - 1) : text;
}

}  // namespace

ShapeLibWrapper::ShapeLibWrapper(const std::string& fileName) : fileName_(fileName) {}

std::string ShapeLibWrapper::TableText(std::string_view text) const
{
    // The cut character must go first: a single broken one at the end would make the whole text
    // invalid UTF-8 and have it read as Latin-1.
    return Utils::EightBitToUtf8(utf8_ ? WithoutCutCharacter(text) : text);
}

// Closing may still write, and the hooks report to this object, so both files are closed while its
// members are alive. Failures noted here can no longer be asked for; a caller who needs them
// closes first.
ShapeLibWrapper::~ShapeLibWrapper()
{
    CloseSHP();
    CloseDBF();
}

void ShapeLibWrapper::NoteLibraryMessage(const char* message)
{
    libraryMessage_ = message ? message : "";
    // While reading, a message is only kept for display. Once a file has been created, any message
    // marks the set as failed.
    if (writing_)
        writeFailed_ = true;
}

std::int32_t ShapeLibWrapper::ShapeTypeFor(std::int32_t kind, std::int32_t dimension)
{
    // Rows are the kinds 1 to 4; columns are plain, measured and Z. Kind 2 with dimension 3 takes
    // row 1 and column 2, which is 13.
    static const std::int32_t table[4][3] = {{1, 21, 11}, {3, 23, 13}, {5, 25, 15}, {8, 28, 18}};
    if (kind < 1 || kind > 4 || dimension < 0 || dimension > 3)
        return 0;
    return table[kind - 1][dimension >= 2 ? 2 : dimension];
}

std::int32_t ShapeLibWrapper::ShapeKindOf(std::int32_t shapeType)
{
    switch (shapeType) {
    case 1: case 11: case 21: return 1;
    case 3: case 13: case 23: return 2;
    case 5: case 15: case 25: return 3;
    case 8: case 18: case 28: return 4;
    default: return 0;
    }
}

bool ShapeLibWrapper::TypeHasZOrM(std::int32_t shapeType)
{
    switch (shapeType) {
    case 11: case 13: case 15: case 18: case 21: case 23: case 25: case 28: return true;
    default: return false;
    }
}

bool ShapeLibWrapper::OpenSHP()
{
    // A failed open thus leaves type 0, not the type of the file opened before.
    shapeType_ = 0;
    if (shp_)
        CloseSHP();
    CallScope scope(this);
    shp_ = SHPOpenLL(fileName_.c_str(), "rb", Hooks());
    if (!shp_)
        return false;
    int count = 0;
    int type = 0;
    SHPGetInfo(shp_, &count, &type, nullptr, nullptr);
    shapeCount_ = count;
    shapeType_ = type;
    shapeKind_ = ShapeKindOf(type);
    return true;
}

bool ShapeLibWrapper::CreateSHP(std::int32_t kind, std::int32_t dimension)
{
    shapeType_ = ShapeTypeFor(kind, dimension);
    // An unknown pair is turned down before an open shape file is closed.
    if (shapeType_ == 0)
        return false;
    if (shp_)
        CloseSHP();
    CallScope scope(this);
    // Set before the library call, so that a message about a failed creation already counts as a
    // write failure.
    writing_ = true;
    shp_ = SHPCreateLL(fileName_.c_str(), shapeType_, Hooks());
    if (!shp_)
        return false;
    shapeKind_ = kind;
    return true;
}

bool ShapeLibWrapper::IndexFitsShapeFile() const
{
    if (!shp_)
        return false;
    std::uint64_t end = 100;  // the file header
    // The furthest end is sought because records need not lie in index order. A single plain point
    // at offset 100 with 20 bytes of content ends at 100 + 8 + 20 = 128; a file without records
    // ends at 100.
    for (int i = 0; i < shp_->nRecords; ++i) {
        // The sum starts in 64 bits, so an offset near 4 GiB does not wrap around.
        const std::uint64_t recordEnd = std::uint64_t{shp_->panRecOffset[i]} + 8 + shp_->panRecSize[i];
        if (recordEnd > end)
            end = recordEnd;
    }
    return end == shp_->nFileSize;
}

std::uint64_t ShapeLibWrapper::ShapeFileLength() const
{
    if (!shp_ || !shp_->fpSHP)
        return 0;
    // The place is remembered and restored below, so the measuring does not disturb the library's
    // own reading or writing. No CallScope is needed: these hooks work from the file's own record.
    const SAOffset position = shp_->sHooks.FTell(shp_->fpSHP);
    if (shp_->sHooks.FSeek(shp_->fpSHP, 0, SEEK_END) != 0)
        return 0;
    const std::uint64_t length = shp_->sHooks.FTell(shp_->fpSHP);
    shp_->sHooks.FSeek(shp_->fpSHP, position, SEEK_SET);
    return length;
}

void ShapeLibWrapper::CloseSHP()
{
    if (!shp_)
        return;
    CallScope scope(this);
    // For a file that was written, this is where the library puts the final header in place, so it
    // can fail like any other write.
    SHPClose(shp_);
    shp_ = nullptr;
}

// The caller owns the returned object and gives it to DestroyShape. An index outside the file
// gives null.
SHPObject* ShapeLibWrapper::ReadShape(std::int32_t shapeIndex)
{
    if (!shp_)
        return nullptr;
    CallScope scope(this);
    return SHPReadObject(shp_, shapeIndex);
}

// A null shape, a vertex out of range or a coordinate array the shape lacks leaves the values a
// new shPoint_struct starts with.
shPoint_struct ShapeLibWrapper::GetVertex(const SHPObject* shape, std::int32_t vertex)
{
    shPoint_struct p;
    if (!shape || vertex < 0 || vertex >= shape->nVertices)
        return p;
    if (shape->padfX)
        p.x = shape->padfX[vertex];
    if (shape->padfY)
        p.y = shape->padfY[vertex];
    if (shape->padfZ)
        p.z = shape->padfZ[vertex];
    if (shape->padfM)
        p.m = shape->padfM[vertex];
    return p;
}

SHPObject* ShapeLibWrapper::CreatePointShape(std::int32_t shapeId, const shPoint_struct& point)
{
    CallScope scope(this);
    // The type comes from CreateSHP, so that must have succeeded first. Z and M are handed over
    // for every type, and the library takes just those the type has. The coordinates are copied,
    // and the caller destroys the object.
    return SHPCreateObject(shapeType_, shapeId, 0, nullptr, nullptr, 1, &point.x, &point.y, &point.z,
                           &point.m);
}

std::int32_t ShapeLibWrapper::WriteShape(SHPObject* shape)
{
    if (!shp_ || !shape)
        return -1;
    CallScope scope(this);
    // The -1 appends the shape, so its place in the file follows the order of the calls and not
    // the id given to CreatePointShape.
    const int index = SHPWriteObject(shp_, -1, shape);
    if (index < 0)
        writeFailed_ = true;
    return index;
}

void ShapeLibWrapper::DestroyShape(SHPObject* shape)
{
    if (shape)
        SHPDestroyObject(shape);
}

bool ShapeLibWrapper::OpenDBF()
{
    // An open table is kept as it is, unlike in OpenSHP, which closes and opens again.
    if (dbf_)
        return true;
    CallScope scope(this);
    dbf_ = DBFOpenLL(ChangeExtension(fileName_, "dbf").c_str(), "rb", Hooks());
    // The library takes the code page from the ".cpg" when there is one, else from the
    // language-driver byte.
    utf8_ = dbf_ && IsUtf8CodePage(DBFGetCodePage(dbf_));
    return dbf_ != nullptr;
}

bool ShapeLibWrapper::CreateDBF()
{
    if (dbf_)
        CloseDBF();
    CallScope scope(this);
    writing_ = true;
    // Texts are UTF-8: a code page the library cannot give as a language driver, so it writes the
    // ".cpg" holding "UTF-8" beside the table and leaves the language-driver byte 0.
    dbf_ = DBFCreateLL(ChangeExtension(fileName_, "dbf").c_str(), "UTF-8", Hooks());
    utf8_ = true;
    // The end-of-file mark after every record costs a seek back and a flush per record; the mark
    // is written once, when the table is closed.
    if (dbf_)
        DBFSetWriteEndOfFileChar(dbf_, 0);
    return dbf_ != nullptr;
}

void ShapeLibWrapper::CloseDBF()
{
    if (!dbf_)
        return;
    CallScope scope(this);
    // Must come before DBFClose, which writes the last pending record and then the end mark if it
    // is switched on. A table opened for reading is left alone.
    if (writing_)
        DBFSetWriteEndOfFileChar(dbf_, 1);
    DBFClose(dbf_);
    dbf_ = nullptr;
}

std::int32_t ShapeLibWrapper::GetFieldCount() { return dbf_ ? DBFGetFieldCount(dbf_) : 0; }

std::int32_t ShapeLibWrapper::GetRecordCount() { return dbf_ ? DBFGetRecordCount(dbf_) : 0; }

void ShapeLibWrapper::GetFieldNames(std::vector<std::string>& names)
{
    names.clear();
    if (!dbf_)
        return;
    const int count = DBFGetFieldCount(dbf_);
    for (int i = 0; i < count; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(dbf_, i, name, nullptr, nullptr);
        std::string text(name);
        // Padding goes first because TableText looks for a cut character at the very end of the
        // text.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        names.push_back(TableText(text));
    }
}

std::int32_t ShapeLibWrapper::AddField(std::int32_t typeCode, const std::string& name,
                                       std::int32_t width, std::int32_t decimals)
{
    if (!dbf_)
        return -1;
    DBFFieldType type = static_cast<DBFFieldType>(5);
    if (typeCode == FieldText)
        type = FTString;
    else if (typeCode == FieldInteger)
        type = FTInteger;
    else if (typeCode == FieldReal)
        type = FTDouble;
    CallScope scope(this);
    // The answer is the new field's index, which the read and write methods take, or -1 when the
    // library refuses.
    return DBFAddField(dbf_, name.c_str(), type, width, decimals);
}

bool ShapeLibWrapper::GetFieldFormat(std::int32_t field, std::int32_t& width, std::int32_t& decimals)
{
    // On failure width and decimals keep what the caller had in them.
    if (!dbf_ || field < 0 || field >= DBFGetFieldCount(dbf_))
        return false;
    int w = 0;
    int d = 0;
    DBFGetFieldInfo(dbf_, field, nullptr, &w, &d);
    width = w;
    decimals = d;
    return true;
}

// The library cuts a value that is too wide for its field and formats reals in the process
// locale; values are formatted here instead and a value that does not fit is refused, never cut.
bool ShapeLibWrapper::WriteFormatted(std::int32_t record, std::int32_t field, const std::string& text,
                                     bool rightAligned)
{
    std::int32_t width = 0;
    std::int32_t decimals = 0;
    if (!GetFieldFormat(field, width, decimals) || record < 0 || static_cast<std::int32_t>(text.size()) > width)
        return false;
    std::string padded = text;
    // Numbers stand at the right edge of their field: "-42" in a field of width 8 gets five blanks
    // in front.
    if (rightAligned)
        padded.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    CallScope scope(this);
    // A record number equal to the current count adds a record; one beyond that is refused, so
    // records are written without gaps.
    return DBFWriteAttributeDirectly(dbf_, record, field, padded.data()) != 0;
}

bool ShapeLibWrapper::WriteStringAttribute(std::int32_t record, std::int32_t field, const std::string& value)
{
    if (!dbf_)
        return false;
    std::int32_t width = 0;
    std::int32_t decimals = 0;
    // Width counts bytes, not characters. A field of width 5 takes "café", whose last letter needs
    // two bytes, but refuses "cafés".
    if (!GetFieldFormat(field, width, decimals) || static_cast<std::int32_t>(value.size()) > width)
        return false;
    CallScope scope(this);
    return DBFWriteStringAttribute(dbf_, record, field, value.c_str()) != 0;
}

bool ShapeLibWrapper::WriteIntegerAttribute(std::int32_t record, std::int32_t field, std::int32_t value)
{
    if (!dbf_)
        return false;
    // The field's decimals play no part. The smallest value, -2147483648, needs a width of 11.
    return WriteFormatted(record, field, std::to_string(value), true);
}

bool ShapeLibWrapper::WriteDoubleAttribute(std::int32_t record, std::int32_t field, double value)
{
    if (!dbf_)
        return false;
    std::int32_t width = 0;
    std::int32_t decimals = 0;
    if (!GetFieldFormat(field, width, decimals))
        return false;
    // The field's own decimals decide the text, which must then fit with sign and point. If it
    // comes out as 1234.50, a field of width 6 refuses its seven characters.
    return WriteFormatted(record, field, FormatFixed(value, decimals), true);
}

bool ShapeLibWrapper::ReadStringAttribute(std::int32_t record, std::int32_t field, std::string& value)
{
    if (!dbf_)
        return false;
    CallScope scope(this);
    const char* text = DBFReadStringAttribute(dbf_, record, field);
    // Copied at once because the library reuses its buffer for the next read. A null answer
    // becomes an empty text and still returns true: the result tells only that a table is open.
    value = text ? TableText(text) : std::string();
    return true;
}

bool ShapeLibWrapper::ReadDoubleAttribute(std::int32_t record, std::int32_t field, double& value)
{
    if (!dbf_)
        return false;
    CallScope scope(this);
    // The library turns the text into a number through HookAtof. A record or field that does not
    // exist reads as 0, with true returned.
    value = DBFReadDoubleAttribute(dbf_, record, field);
    return true;
}

}  // namespace App::Shapefiles
