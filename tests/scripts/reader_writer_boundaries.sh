#!/usr/bin/env bash
# The readers and writers (src/formats, src/codecs, src/metadata) stand on
# their own: they include no header of the shell, and they read the settings
# only through pv::prefs::Settings(), never through the global record
# G_origingParameterPtr. The dialogs that store the user's answers in the
# settings are the exceptions: the format option dialogs (SaveOptions.cpp,
# FormatOptionDialogs.cpp, JpegSaveOptions.cpp) and the Photo CD and camera
# raw dialogs (PcdSettings.cpp, CameraRawDialog.cpp), the raw import dialog
# and the raw reader that reads its answers for the following files of an
# open request (RawFiles.cpp), the text-image options dialog
# (TextOptionsDialog.cpp), the VPB texts dialog (Vpb.cpp), the import-area
# dialog of the wavelet formats (Ecw.cpp), the QL screen mode question
# (QlModeDialog.cpp), the PDF options dialog
# (PdfOptionsDialog.cpp), the IPTC dialog and the keyword palette
# (IptcDialog.cpp, KeywordPalette.cpp).
#
#   tests/scripts/reader_writer_boundaries.sh <repository>
set -uo pipefail
repo=$1
cd "$repo" || exit 2
dirs=(src/formats src/codecs src/metadata)
status=0

if hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](\.\./)*shell/' "${dirs[@]}"); then
    echo "readers and writers must not include the shell's headers:"
    echo "$hits"
    status=1
fi

if hits=$(grep -rn 'G_origingParameterPtr' "${dirs[@]}" | grep -vE '^src/formats/(core/(SaveOptions|FormatOptionDialogs|JpegSaveOptions)|photocd/PcdSettings|tiffjpeg/CameraRawDialog|raster1/(RawFiles|TextOptionsDialog)|raster2/(Vpb|Ecw|QlModeDialog)|tiffjpeg/PdfOptionsDialog)\.cpp:|^src/metadata/(IptcDialog|KeywordPalette)\.cpp:'); then
    echo "readers and writers read the settings through pv::prefs::Settings() (prefs/SettingsSnapshot.h):"
    echo "$hits"
    status=1
fi
exit $status
