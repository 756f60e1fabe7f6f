// The sample files of scripts/make-texture-fixtures, made once a run into a
// temporary folder: b3d/, ace/, c64/ and tealpaint/ below the folder given
// back (empty when the script failed).
#pragma once

#include <filesystem>

#include "../support/external_tools.h"
#include "../support/private_home.h"
#include "../support/temp_dir.h"
#include "../support/test_paths.h"

namespace pvtest {

inline const std::filesystem::path& TextureFixtures() {
    static TempDir folder("pv-textures", RunFolder());
    static const bool made = pvtool::Ausfuehren(
        {"/usr/bin/python3",
         (std::filesystem::path(PV_FIXTURES_DIR).parent_path().parent_path() / "scripts" / "make-texture-fixtures")
             .string(),
         folder.Path()});
    static const std::filesystem::path path = made ? std::filesystem::path(folder.Path()) : std::filesystem::path();
    return path;
}

}  // namespace pvtest
