// The fuzz targets: each takes one input and never fails on it (a crash, a
// sanitizer report or an abort from a broken invariant is the finding).
#pragma once

#include <cstddef>
#include <cstdint>

// Resource forks: the Resource Manager's parser and calls, the round trip of
// a changed map, and the resource-fork reader's index.
int PvFuzzResourceFork(const std::uint8_t* data, std::size_t size);
// AppleDouble sidecars: parsing, and the rebuilt sidecar parsing back alike.
int PvFuzzAppleDouble(const std::uint8_t* data, std::size_t size);
int PvFuzzRenx(const std::uint8_t* data, std::size_t size);
// Image files: the PNG and JPEG decoders behind the window drawing bridges.
int PvFuzzImageFiles(const std::uint8_t* data, std::size_t size);
// Flattened Apple events as they arrive over the socket: parsing, and the
// parsed descriptor flattening back alike.
int PvFuzzAEFlatten(const std::uint8_t* data, std::size_t size);
// Flattened events dispatched to the scripting dictionary's handlers, their
// routines replaced by recorders.
int PvFuzzScriptEvents(const std::uint8_t* data, std::size_t size);
// The text form of script events: reading, and writing back alike.
int PvFuzzScriptText(const std::uint8_t* data, std::size_t size);
// Header and footer templates of contact sheets through their placeholder
// expansion.
int PvFuzzSheetTemplate(const std::uint8_t* data, std::size_t size);
// BMP files through the BMP reader.
int PvFuzzBmp(const std::uint8_t* data, std::size_t size);
// The BMP relatives: clipboard, Z32, LCD5 and PhotoLine files.
int PvFuzzBmpRelatives(const std::uint8_t* data, std::size_t size);
// RIFF raster files.
int PvFuzzRiff(const std::uint8_t* data, std::size_t size);
// Paint Shop Pro files.
int PvFuzzPsp(const std::uint8_t* data, std::size_t size);
// TGA files through the TGA reader.
int PvFuzzTga(const std::uint8_t* data, std::size_t size);
// Scitex CT and IRIS files.
int PvFuzzPrepress(const std::uint8_t* data, std::size_t size);
// Psion PIC and Symbian MBM files.
int PvFuzzPsion(const std::uint8_t* data, std::size_t size);
// SGI images.
int PvFuzzSgi(const std::uint8_t* data, std::size_t size);
// The portable maps, FaceSaver, Sun raster, MacPaint, PCX and DCX, CALS,
// and the readers of formats that are recognised but not read.
int PvFuzzPnm(const std::uint8_t* data, std::size_t size);
int PvFuzzPam(const std::uint8_t* data, std::size_t size);
int PvFuzzPfm(const std::uint8_t* data, std::size_t size);
int PvFuzzFacesaver(const std::uint8_t* data, std::size_t size);
int PvFuzzSunRaster(const std::uint8_t* data, std::size_t size);
int PvFuzzMacpaint(const std::uint8_t* data, std::size_t size);
int PvFuzzPcx(const std::uint8_t* data, std::size_t size);
int PvFuzzDcx(const std::uint8_t* data, std::size_t size);
int PvFuzzCals(const std::uint8_t* data, std::size_t size);
int PvFuzzRefused(const std::uint8_t* data, std::size_t size);
// Windows icons and cursors, and animated cursors.
int PvFuzzIco(const std::uint8_t* data, std::size_t size);
int PvFuzzAni(const std::uint8_t* data, std::size_t size);
// The Unix and workstation formats: CVP, X bitmaps, X pixmaps, X window
// dumps, Utah RLE, PM, TBC+ frames and C source images.
int PvFuzzCvp(const std::uint8_t* data, std::size_t size);
int PvFuzzXbm(const std::uint8_t* data, std::size_t size);
int PvFuzzXpm(const std::uint8_t* data, std::size_t size);
int PvFuzzXwd(const std::uint8_t* data, std::size_t size);
int PvFuzzUtahRle(const std::uint8_t* data, std::size_t size);
int PvFuzzPm(const std::uint8_t* data, std::size_t size);
int PvFuzzTbcplus(const std::uint8_t* data, std::size_t size);
int PvFuzzCsource(const std::uint8_t* data, std::size_t size);
// FITS files through the FITS reader.
int PvFuzzFits(const std::uint8_t* data, std::size_t size);
// Raw files through the raw file reader, the layout taken from the input.
int PvFuzzRawSamples(const std::uint8_t* data, std::size_t size);
// Deltavision, Bio-Rad, FPF and Gatan files.
int PvFuzzMicroscopy(const std::uint8_t* data, std::size_t size);
// WBIN, TCL, Fuji BAS, Analyze, Fuji raw, Photoshop raw and ZVI files.
int PvFuzzSampleFiles(const std::uint8_t* data, std::size_t size);
// WebP, HEIF/AVIF and OpenEXR files through the importer bridge's readers.
int PvFuzzImported(const std::uint8_t* data, std::size_t size);
// The importer bridge's size probe and imports, one format each: OpenEXR,
// WebP (still and animated), HEIF and AVIF.
int PvFuzzExrProbe(const std::uint8_t* data, std::size_t size);
int PvFuzzWebpProbe(const std::uint8_t* data, std::size_t size);
int PvFuzzHeifProbe(const std::uint8_t* data, std::size_t size);
// Icon-family (icns) files through the icon-family reader.
int PvFuzzIcns(const std::uint8_t* data, std::size_t size);
// Any file through the refusal checks and the readers' trial order.
int PvFuzzRecognition(const std::uint8_t* data, std::size_t size);
// PNG files (and JNG and the Apple variant) through the PNG reader.
int PvFuzzPng(const std::uint8_t* data, std::size_t size);
// GIF files (and the compressed variant) through the GIF reader.
int PvFuzzGif(const std::uint8_t* data, std::size_t size);
// Deflate-compressed pixel rows through the strip inflater, in every sample
// layout it converts.
int PvFuzzInflate(const std::uint8_t* data, std::size_t size);
// JPEG data through the marker scan (and the header reader).
int PvFuzzJpegMarkers(const std::uint8_t* data, std::size_t size);
// Whole files through the file metadata readers (XMP, IPTC and comment of
// JPEG, PNG, Photoshop and TIFF files).
int PvFuzzFileMetadata(const std::uint8_t* data, std::size_t size);
// TIFF-structured EXIF blocks through the EXIF parser and the block builder.
int PvFuzzExif(const std::uint8_t* data, std::size_t size);
// TIFF-structured EXIF blocks through the EXIF parser and the display lines.
int PvFuzzExifText(const std::uint8_t* data, std::size_t size);
// QuickTime / MP4 files through the movie atom reader (date and location).
int PvFuzzMovieAtoms(const std::uint8_t* data, std::size_t size);
// TIFF files through the tag directory reader.
int PvFuzzTiffDirectory(const std::uint8_t* data, std::size_t size);
// Compressed strips through the TIFF LZW decoder.
int PvFuzzTiffLzw(const std::uint8_t* data, std::size_t size);
// TIFF files through the TIFF reader.
int PvFuzzTiff(const std::uint8_t* data, std::size_t size);
// JPEG files through the JPEG reader, full and as a reduced preview.
int PvFuzzJpeg(const std::uint8_t* data, std::size_t size);
// Palette files (raw colour tables) through the palette file reader.
int PvFuzzPaletteFile(const std::uint8_t* data, std::size_t size);
// QuickDraw pictures through the PICT analysis.
int PvFuzzPictAnalysis(const std::uint8_t* data, std::size_t size);
int PvFuzzPict(const std::uint8_t* data, std::size_t size);
// Stored clipping paths (path resource records) rendered into a mask.
int PvFuzzClippingPath(const std::uint8_t* data, std::size_t size);
// MacDraw documents painted into a pixel buffer.
int PvFuzzMacDraw(const std::uint8_t* data, std::size_t size);
// Curves files through the curves-file reader and writer.
int PvFuzzCurves(const std::uint8_t* data, std::size_t size);
int PvFuzzFilterData(const std::uint8_t* data, std::size_t size);
// IPTC-IIM blocks: parsed, written back, and the written block read and
// written again alike; the field accessors on the record.
int PvFuzzIim(const std::uint8_t* data, std::size_t size);
// IIM object files and FreeHand documents through their reader.
int PvFuzzIimDocument(const std::uint8_t* data, std::size_t size);
// Photoshop documents through the Photoshop reader.
int PvFuzzPsd(const std::uint8_t* data, std::size_t size);
// SketchUp models through their PNG preview.
int PvFuzzSkp(const std::uint8_t* data, std::size_t size);
// Encoded input (MacBinary, MIME mail, base64, yEnc, uuencode) through its
// decoders.
int PvFuzzEncoded(const std::uint8_t* data, std::size_t size);
// Photo CD image packs through the Photo CD kit.
int PvFuzzPhotoCd(const std::uint8_t* data, std::size_t size);
// CCITT fax streams (modified Huffman, Group 3 one- and two-dimensional,
// Group 4, single rows) through the fax decoders.
int PvFuzzFaxCodec(const std::uint8_t* data, std::size_t size);
// Fax files (raw Group 3, SFF, WinFax, C4) through the fax readers.
int PvFuzzFax(const std::uint8_t* data, std::size_t size);
// STF and FAXexpress files (page tables in the resource fork) through their
// readers.
int PvFuzzFaxForks(const std::uint8_t* data, std::size_t size);
// Layout documents: the reader, and what it read written and read back.
int PvFuzzLayout(const std::uint8_t* data, std::size_t size);
// Images from resource forks: the icon, colour-icon and pattern decoders over
// the resources of a fork.
int PvFuzzResImages(const std::uint8_t* data, std::size_t size);
// TIFF file surgery on bytes: tags put in and taken out, repair, JPEG
// streams, image resource blocks.
int PvFuzzTiffSurgery(const std::uint8_t* data, std::size_t size);
// JPEG file surgery: metadata removal and the JFIF resolution edit on bytes.
int PvFuzzJpegSurgery(const std::uint8_t* data, std::size_t size);
// Small-reader helpers: ArtRage previews, PIC 411 streams, the IPTC resource
// of Photoshop blocks and Spectrum screens.
int PvFuzzReaderHelpers(const std::uint8_t* data, std::size_t size);
// Camera raw recognition by content (QuickTake signatures, disguised TIFFs).
int PvFuzzRawRecognize(const std::uint8_t* data, std::size_t size);
// Camera raw files through the raw reader, the identification and the
// thumbnail.
int PvFuzzRaw(const std::uint8_t* data, std::size_t size);
// The last-resort reader over the importer bridge, on the input as a file.
int PvFuzzLastResort(const std::uint8_t* data, std::size_t size);
// JPEG 2000 files and code streams through the JPEG 2000 reader.
int PvFuzzJp2(const std::uint8_t* data, std::size_t size);
// JPEG files through the orientation reset, the metadata segment removal and
// the lossless transformations and crop of the lossless file operations.
int PvFuzzJpegLossless(const std::uint8_t* data, std::size_t size);
// The readers of JPEG streams inside camera and container formats, and the
// decoder of XMP thumbnails.
int PvFuzzJpegContainers(const std::uint8_t* data, std::size_t size);
// Regions in their stored form: read, written and read back.
int PvFuzzRegionData(const std::uint8_t* data, std::size_t size);
// The strings of a string-list resource.
int PvFuzzStrList(const std::uint8_t* data, std::size_t size);
// The stored preview a resource fork offers ('pnot', 'PICT', 'icns', 'TEXT').
int PvFuzzPreviewFork(const std::uint8_t* data, std::size_t size);
// The AVI date chunk.
int PvFuzzAviDate(const std::uint8_t* data, std::size_t size);
int PvFuzzToolListing(const std::uint8_t* data, std::size_t size);
// DPX and Cineon frames through the DPX reader.
int PvFuzzDpx(const std::uint8_t* data, std::size_t size);
// DirectDraw Surface files through the DDS reader.
int PvFuzzDds(const std::uint8_t* data, std::size_t size);
// Radiance HDR files through the HDR reader.
int PvFuzzHdr(const std::uint8_t* data, std::size_t size);
// PaperPort MAX documents through the PaperPort reader and the MAX codec.
int PvFuzzMax(const std::uint8_t* data, std::size_t size);
// 3dfx textures through the 3DF reader.
int PvFuzzDf3(const std::uint8_t* data, std::size_t size);
// ACE textures, plain and compressed, through the ACE reader.
int PvFuzzAce(const std::uint8_t* data, std::size_t size);
// Softimage PIC files through the Softimage reader.
int PvFuzzSoftimage(const std::uint8_t* data, std::size_t size);
// Sixel graphics through the Sixel reader.
int PvFuzzSixel(const std::uint8_t* data, std::size_t size);
// RLA images through the RLA reader.
int PvFuzzRla(const std::uint8_t* data, std::size_t size);
// IXV and AFP files through their TIFF container reader.
int PvFuzzAfp(const std::uint8_t* data, std::size_t size);
// PDF documents through the PDF page reader.
int PvFuzzPdf(const std::uint8_t* data, std::size_t size);
// MDC camera images through the MDC reader.
int PvFuzzMdc(const std::uint8_t* data, std::size_t size);
// Movie files through the movie bridge.
int PvFuzzMovie(const std::uint8_t* data, std::size_t size);
// Amber ARR files through the Amber reader.
int PvFuzzAmber(const std::uint8_t* data, std::size_t size);
// ST-X and ST-4 camera files through the ST-X reader.
int PvFuzzStx(const std::uint8_t* data, std::size_t size);
// Meteosat 5 images through the Meteosat reader.
int PvFuzzMeteosat(const std::uint8_t* data, std::size_t size);
// NIF images (two fixed sizes) through the NIF reader.
int PvFuzzNif(const std::uint8_t* data, std::size_t size);
// Oncor IMAG images through the Oncor reader.
int PvFuzzOncor(const std::uint8_t* data, std::size_t size);
// VGS8 microscope images through the VGS8 reader.
int PvFuzzVgs8(const std::uint8_t* data, std::size_t size);
// MSX screen 8 and 12 dumps through the MSX reader (the name picks screen 12).
int PvFuzzMsx(const std::uint8_t* data, std::size_t size);
// KiSS cells through the CEL reader.
int PvFuzzCel(const std::uint8_t* data, std::size_t size);
// DJ1000 camera files through the DJ1000 reader.
int PvFuzzDj1000(const std::uint8_t* data, std::size_t size);
// Records of the browser's temporary preview store read back.
int PvFuzzPreviewStore(const std::uint8_t* data, std::size_t size);
int PvFuzzKeywords(const std::uint8_t* data, std::size_t size);
// Album files of photo libraries through the album reader.
int PvFuzzPhotoAlbums(const std::uint8_t* data, std::size_t size);
// Printed filter attribute dictionaries cut into parameter blocks.
int PvFuzzFilterDescription(const std::uint8_t* data, std::size_t size);
// Slice files read into an image that holds a slice.
int PvFuzzSliceFile(const std::uint8_t* data, std::size_t size);
// KAP charts: the header parse and the row decoder of the codec modules.
int PvFuzzKap(const std::uint8_t* data, std::size_t size);
// IM pictures: the run-length decoder of the codec modules.
int PvFuzzImPicture(const std::uint8_t* data, std::size_t size);
// HD Photo files through the jxrlib decoding glue.
int PvFuzzHdPhoto(const std::uint8_t* data, std::size_t size);
// Medical images through the DICOM reader.
int PvFuzzDicom(const std::uint8_t* data, std::size_t size);
// MRC volumes, HGT tiles and NASA IMG files through their readers.
int PvFuzzSciGrids(const std::uint8_t* data, std::size_t size);
// Image plate headers through both plate readers.
int PvFuzzFujiPlates(const std::uint8_t* data, std::size_t size);
// VPB stills, raw YUV frames, QNT frames and ElectricImage files through their readers.
int PvFuzzVideoFrames(const std::uint8_t* data, std::size_t size);
// Folder description files (DESCRIPT.ION) read into captions.
int PvFuzzDescriptIon(const std::uint8_t* data, std::size_t size);
// Movie position texts: the location atom found in a movie's atoms and the
// latitude and longitude read from it.
int PvFuzzMoviePosition(const std::uint8_t* data, std::size_t size);
// IPTC import files (tab-separated lines of a file name and IPTC columns).
int PvFuzzIptcImport(const std::uint8_t* data, std::size_t size);
// Assignment lists of the text conversion (four tab-separated fields a line).
int PvFuzzAssignmentList(const std::uint8_t* data, std::size_t size);
// BodyPaint 3D textures through the chunk reader.
int PvFuzzB3d(const std::uint8_t* data, std::size_t size);
// TealPaint databases: pictures counted and decoded.
int PvFuzzTealPaint(const std::uint8_t* data, std::size_t size);
// C64 video memory in every mode.
int PvFuzzC64(const std::uint8_t* data, std::size_t size);
// DM3 detector images (the input padded to the reader's minimum length).
int PvFuzzDm3(const std::uint8_t* data, std::size_t size);
// SMV detector images (padded likewise).
int PvFuzzSmv(const std::uint8_t* data, std::size_t size);
// RSB textures.
int PvFuzzRsb(const std::uint8_t* data, std::size_t size);
// PDS images.
int PvFuzzPds(const std::uint8_t* data, std::size_t size);
// PCT grey rasters.
int PvFuzzPct(const std::uint8_t* data, std::size_t size);
// Compressed IMQ images.
int PvFuzzImq(const std::uint8_t* data, std::size_t size);
// PIC 411 files (a JPEG stream behind a bitmap-like header).
int PvFuzzPic411(const std::uint8_t* data, std::size_t size);
int PvFuzzPbb(const std::uint8_t* data, std::size_t size);
// Catalog settings files (type 'KATI') read into the catalog settings.
int PvFuzzCatalogSettings(const std::uint8_t* data, std::size_t size);
// Slideshow settings files: the checked reading of their 232 bytes.
int PvFuzzSlideshowSettings(const std::uint8_t* data, std::size_t size);
// GPS track files: GPX.
int PvFuzzGpx(const std::uint8_t* data, std::size_t size);
// GPS track files: comma-separated logger files.
int PvFuzzCsvTrack(const std::uint8_t* data, std::size_t size);
// GPS track files: NMEA 0183 logs.
int PvFuzzNmea(const std::uint8_t* data, std::size_t size);
// Cut-out paths of product pictures (path data of a path "frei").
int PvFuzzCutoutPath(const std::uint8_t* data, std::size_t size);
// Raster metafiles: 512-byte blocks of run-coded 8-bit images.
int PvFuzzRasterMetafile(const std::uint8_t* data, std::size_t size);
// RISC OS Draw files.
int PvFuzzAcornDraw(const std::uint8_t* data, std::size_t size);
// Palm databases and bitmaps: every Palm picture reader.
int PvFuzzPalm(const std::uint8_t* data, std::size_t size);
// Atari ST and Falcon pictures (the first byte picks the reader).
int PvFuzzAtari(const std::uint8_t* data, std::size_t size);
// Apple IIgs pictures.
int PvFuzzAppleIIgs(const std::uint8_t* data, std::size_t size);
// FLI and FLC animations: the reader and every later frame's decoders.
int PvFuzzFli(const std::uint8_t* data, std::size_t size);
// Pictures inside documents and small in-memory picture formats (KAP, BLP,
// WBZ, MHT, PDN, office documents, 4D, BAYO, D-Note, IBL/QTL, IM, ArtRage,
// TNEF), the reader chosen by the first byte.
int PvFuzzDocpictures(const std::uint8_t* data, std::size_t size);
// Readers that open the file by its path (B3D, HD Photo, ECW).
int PvFuzzDecoderfiles(const std::uint8_t* data, std::size_t size);
// IFF pictures and animations, Maya images.
int PvFuzzIff(const std::uint8_t* data, std::size_t size);
// GEM bit images and IBM PIC files.
int PvFuzzGem(const std::uint8_t* data, std::size_t size);
// Legacy PC paint pictures: Microsoft Paint, PC Paint, ColoRIX, Alias PIX, BUF, DL.
int PvFuzzLegacyPaint(const std::uint8_t* data, std::size_t size);
// Small fixed-layout bitmaps: SHP, ART, Vitronic, VBM, Punkt-D, voxel maps, T2B.
int PvFuzzFixedBitmaps(const std::uint8_t* data, std::size_t size);
// Phone logos, OTA bitmaps, logo texts, WAP bitmaps, Portfolio screens.
int PvFuzzPhoneLogos(const std::uint8_t* data, std::size_t size);
// RISC OS sprites, C64 and Doodle pictures, Spectrum and QL screens.
int PvFuzzHomeScreens(const std::uint8_t* data, std::size_t size);
// MAG pictures and TIM textures.
int PvFuzzMagTim(const std::uint8_t* data, std::size_t size);
// EPS and PostScript on the file in memory, and the readers of the formats
// converted by outside programs (recognition and failures).
int PvFuzzPostscript(const std::uint8_t* data, std::size_t size);
// The PostScript interpreter's command text and arguments.
int PvFuzzPsargs(const std::uint8_t* data, std::size_t size);
// Conversion-table files of the preferences ('GEMX').
int PvFuzzGemxTable(const std::uint8_t* data, std::size_t size);
// Small PC, Mac and text pictures (CUT, GRP, VFF, TRS-80, QDV, ImageLab,
// Kontron, IPLab, MacDraw, X-Face, numeric text), picked by the first byte.
int PvFuzzPcmacPictures(const std::uint8_t* data, std::size_t size);
// GEM metafiles.
int PvFuzzGemMetafile(const std::uint8_t* data, std::size_t size);
// CVG drawings.
int PvFuzzCvg(const std::uint8_t* data, std::size_t size);
// Lotus PIC charts.
int PvFuzzLotusPic(const std::uint8_t* data, std::size_t size);
// Binary CGM metafiles.
int PvFuzzCgm(const std::uint8_t* data, std::size_t size);
// WPG drawings, record formats 1 and 2.
int PvFuzzWpg(const std::uint8_t* data, std::size_t size);
// Windows metafiles (placeable and plain).
int PvFuzzWmf(const std::uint8_t* data, std::size_t size);
// HP-GL and HP-GL/2 plots, plain or inside PCL and PJL jobs, with PCL
// rasters; the first two bytes pick the wrapping and the settings.
int PvFuzzHpgl(const std::uint8_t* data, std::size_t size);
// Playing FLI and FLC animations frame by frame, forward and back.
int PvFuzzFliFrames(const std::uint8_t* data, std::size_t size);
// Playing DL animations frame by frame.
int PvFuzzDlFrames(const std::uint8_t* data, std::size_t size);
// PICS animations from a resource fork: the reader and every frame.
int PvFuzzPicsFrames(const std::uint8_t* data, std::size_t size);
// Plug-in property lists ('PiPL'), from bytes and from a resource fork.
int PvFuzzPipl(const std::uint8_t* data, std::size_t size);
// Convolution matrix files of the Plug-ins folders.
int PvFuzzMatrixfile(const std::uint8_t* data, std::size_t size);
// Storyboard files (the data fork: grid rows in either byte order).
int PvFuzzStoryboard(const std::uint8_t* data, std::size_t size);
// The SVG-to-PDF converter's page size: the root element and its lengths.
int PvFuzzInkfoldSize(const std::uint8_t* data, std::size_t size);
// The 'mapp' records of the file-mapping registration, and mimeapps.list
// merged with them.
int PvFuzzMappRecords(const std::uint8_t* data, std::size_t size);
// Frames as a video capture source sends them: YUYV rows and motion-JPEG frames.
int PvFuzzCapturedFrame(const std::uint8_t* data, std::size_t size);
