// velmor-refdb: builds the reference EPSG database of a new installation.
//
//   velmor-refdb [TARGET] [--from SOURCE] [--if-missing]
//
// TARGET defaults to <databases folder>/EPSG/epsg.db, the databases folder being the one in the
// program's settings. SOURCE is PROJ's database (the default) or an EPSG dataset release zip.
// With --if-missing nothing is done, quietly, when a reference database is already in place.
#include <cstdio>
#include <filesystem>
#include <string>

#include "epsg/EPSGPaths.h"
#include "epsg/db/ReferenceDBBuilder.h"
#include "project/Settings.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: velmor-refdb [TARGET] [--from PROJ_DB_OR_DATASET_ZIP] [--if-missing]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string target, source = Domain::EPSG::DEFAULT_PROJ_DB_PATH;
    bool if_missing = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--from" && i + 1 < argc) source = argv[++i];
        else if (arg == "--if-missing") if_missing = true;
        else if (arg.empty() || arg[0] == '-' || !target.empty()) return Usage();
        else target = arg;
    }
    std::error_code ec;
    if (target.empty()) {
        // The program's own settings, not a file of this tool's.
        Settings::SetDefaultFilePath(Settings::DefaultFilePathOf("velmor"));
        const std::string folder = Settings().GetDatabasesFolder();
        if (if_missing && std::filesystem::exists(Domain::EPSG::GetReferenceDBPath(folder), ec)) return 0;
        target = folder + "/EPSG/epsg.db";
    }
    if (if_missing && std::filesystem::exists(target, ec)) return 0;
    Domain::EPSG::ReferenceDBBuilder builder;
    if (!builder.Build(source, target)) {
        std::fprintf(stderr, "velmor-refdb: %s\n", builder.Error().c_str());
        return 1;
    }
    if (!if_missing) std::printf("%s\n", builder.Summary().c_str());
    return 0;
}
