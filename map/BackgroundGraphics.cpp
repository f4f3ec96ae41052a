/*
 * Keeps the map's background files in step with the project's list and answers drawing, extent and
 * picking requests over them. Reconcile drops, updates, creates and reads files; read_ notes by
 * pointer which ones have been through a read, so that a later call reads just the rest. IsShown
 * is the filter shared by extents, drawing and picking. A pick passes one shrinking distance
 * through the files in list order and leaves a selection in one file at most.
 */
#include "map/BackgroundGraphics.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/GeometryUtils.h"
#include "domain/SPSReadHooks.h"

namespace Map {

// A vertex ring takes precedence over the circle. The circle test is strict: with radius 5 around
// the origin, (3, 4) lies at distance 5 and is not inside.
bool GraphicsOutline::Contains(double x, double y) const {
    if (!vertices.empty()) return Utils::IsPointInPolygon(coord_struct(x, y), vertices) == Utils::POLYGON_INSIDE;
    return circle.radius > 0.0 && std::hypot(x - circle.x, y - circle.y) < circle.radius;
}

std::vector<std::string> BackgroundGraphics::Reconcile(const std::vector<file_data_struct>& listed,
                                                       const ConverterFactory& converter, const std::string& crsKey,
                                                       const ProgressFactory& startProgress) {
    stopText_.clear();
    // Coordinates held from earlier reads may have been converted to the old system, so the files
    // are made again, each with a converter for the new one.
    if (crsKey != crsKey_) Clear();
    crsKey_ = crsKey;
    std::vector<std::string> messages;
    std::vector<std::unique_ptr<App::GraphicsFile>> kept;
    for (auto& f : files_) {
        auto it = std::find_if(listed.begin(), listed.end(),
                               [&](const file_data_struct& e) { return e.FileName == f->attributes.FileName; });
        if (it == listed.end()) {
            // The pointer has to leave read_ before the file is destroyed. A new file allocated at
            // the same address would otherwise pass for one already read.
            read_.erase(std::remove(read_.begin(), read_.end(), f.get()), read_.end());
            continue;
        }
        f->attributes.LineColour = it->Colour;
        f->attributes.Visible = it->Visible;
        kept.push_back(std::move(f));
    }
    files_ = std::move(kept);
    for (const auto& e : listed) {
        // The test runs over the growing list, so a path listed twice makes one file.
        const bool held = std::any_of(files_.begin(), files_.end(),
                                      [&](const auto& f) { return f->attributes.FileName == e.FileName; });
        if (held || files_.size() >= MAX_GRAPHICS_FILES) continue;
        // Only shapefiles carry a coordinate system to convert from.
        std::unique_ptr<App::GraphicsFileCoordConverter> c;
        if (converter && App::GraphicsFileAttributes(e.FileName, true, 0, 0).IsSHP()) c = converter();
        files_.push_back(std::make_unique<App::GraphicsFile>(e.FileName, e.Colour, 0xFFFFFF, e.Visible, extents_struct(),
                                                             std::move(c)));
    }
    std::vector<App::GraphicsFile*> unread;
    for (auto& f : files_)
        if (f->attributes.Visible && std::find(read_.begin(), read_.end(), f.get()) == read_.end()) unread.push_back(f.get());
    const std::unique_ptr<Domain::SPS::IReadProgress> progress = !unread.empty() && startProgress ? startProgress() : nullptr;
    // Dereferences progress without a test, so it may be passed on only where progress is set, as
    // the choice at the Read call ensures.
    const auto going = [&progress](std::int64_t done, std::int64_t total) { return progress->Progress(done, total); };
    for (std::size_t i = 0; i < unread.size(); ++i) {
        App::GraphicsFile* f = unread[i];
        const bool read = progress ? f->Read(going) : f->Read();
        // The interrupted file stays out of read_, which makes the next call take it up again. i
        // counts the files finished before it: a stop in the third of five gives "2 of 5 files
        // read".
        if (f->Stopped()) {
            stopText_ = "Reading the background graphics stopped: " + std::to_string(i) + " of " +
                        std::to_string(unread.size()) + " files read";
            break;
        }
        // Entered whether the read succeeded or failed, so a bad file is not tried again, nor its
        // message repeated, at each call.
        read_.push_back(f);
        if (!read && f->attributes.IsSupported() && f->attributes.FileType != App::GraphicsFileAttributes::TypeCSV)
            messages.push_back(f->GetErrorText());
    }
    // Dropping files shifts the positions in the list, so an index from before may point to
    // another file.
    selectedFile_ = -1;
    return messages;
}

bool BackgroundGraphics::Add(std::unique_ptr<App::GraphicsFile> file) {
    if (files_.size() >= MAX_GRAPHICS_FILES) return false;
    files_.push_back(std::move(file));
    return true;
}

void BackgroundGraphics::Clear() {
    files_.clear();
    read_.clear();
    selectedFile_ = -1;
}

bool BackgroundGraphics::IsShown(const App::GraphicsFile& f) const {
    // A file that failed to read (or to convert) may hold part of itself, possibly misplaced.
    if (!f.attributes.Visible || !f.loaded) return false;
    return (f.attributes.IsDXF() && showDXF) || (f.attributes.IsSHP() && showSHP);
}

std::string BackgroundGraphics::LeftOutText() const {
    std::string text;
    for (const auto& f : files_) {
        if (!f->attributes.Visible || !f->loaded || f->LeftOutVertices == 0) continue;
        text += (text.empty() ? "" : "; ") + f->LeftOutText(std::filesystem::path(f->attributes.FileName).filename().string());
    }
    return text;
}

// The first shown file with extents sets e outright and the later ones widen it, so whatever e
// held before has no part in the union. When the result is false, e is unchanged.
bool BackgroundGraphics::Extents(extents_struct& e) const {
    bool any = false;
    for (const auto& f : files_) {
        if (!IsShown(*f)) continue;
        double maxX = 0, minX = 0, maxY = 0, minY = 0;
        if (!f->GetExtents(maxX, minX, maxY, minY)) continue;
        if (!any) {
            e = extents_struct(minX, maxX, minY, maxY);
            any = true;
        } else {
            e.MinX = std::min(e.MinX, minX);
            e.MaxX = std::max(e.MaxX, maxX);
            e.MinY = std::min(e.MinY, minY);
            e.MaxY = std::max(e.MaxY, maxY);
        }
    }
    return any;
}

void BackgroundGraphics::Draw(Gui::Canvas& canvas, double minX, double minY, double scaleX, double scaleY,
                              std::int32_t originX, std::int32_t originY, double drawHeight) {
    for (auto& f : files_)
        if (IsShown(*f)) f->Draw(canvas, minX, minY, scaleX, scaleY, originX, originY, drawHeight, false, 0);
}

// d is handed from file to file as the distance to beat, so a file counts as the best one only by
// lowering it. If file 0 finds a part at 8 and file 1 one at 3, both hold a selection for the
// moment; the second loop clears that of file 0.
int BackgroundGraphics::SelectNearest(double x, double y) {
    selectedFile_ = -1;
    double best = 1e300;
    double d = 1e300;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (!IsShown(*files_[i])) continue;
        files_[i]->SelectNearest(x, y, d);
        if (d < best) {
            best = d;
            selectedFile_ = static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (static_cast<int>(i) != selectedFile_) files_[i]->ClearSelection();
    return selectedFile_;
}

bool BackgroundGraphics::NearestOutline(double x, double y, GraphicsOutline& outline) {
    // The outline must start empty, because GetSelectionOutline appends its vertices and leaves
    // the circle alone for a shapefile.
    outline = GraphicsOutline{};
    const int i = SelectNearest(x, y);
    if (i < 0) return false;
    files_[static_cast<std::size_t>(i)]->GetSelectionOutline(outline.vertices, outline.circle);
    files_[static_cast<std::size_t>(i)]->ClearSelection();
    return !outline.Empty();
}

}  // namespace Map
