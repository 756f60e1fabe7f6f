#!/usr/bin/python3
"""Makes the medical and microscopy sample files the reader tests open,
with the Debian libraries that write these formats (pydicom, mrcfile).

  medical-samples.py dicom OUT KIND VR PREAMBLE WIDTH HEIGHT [CENTRE WIDTH INTERCEPT]
      KIND gray8, gray8mid (8 bits from 16 to 231), gray7 and gray6 (7 or 6
      bits stored in bytes whose high bits hold the rest of gray8's values), gray16 (12 bits stored in 16, unsigned), signed16 (16 bits
      signed), flat16 (every sample 1000), rgb (8 bits, interleaved) or
      rgbplanar; VR explicit or implicit; PREAMBLE yes or no (no: neither
      preamble, marker nor meta group). The window and rescale intercept are
      written when given.
  medical-samples.py mrc-expected IN OUT
      The grey pictures an MRC file's sections must give (binary PGMs one
      after another), read with mrcfile.
  medical-samples.py mrc OUT MODE NX NY NZ
      MODE 0 (bytes), 1 (signed 16-bit), 2 (32-bit float) or 6 (unsigned
      16-bit); section z,
      row y, column x holds a value from a fixed pattern.
  medical-samples.py photometric FILE VALUE
      Reads a DICOM file with pydicom, sets its Photometric Interpretation
      and saves it in place.

Several commands may follow one another, each after an argument ";", so
that one start of Python (whose loading of numpy and pydicom takes about a
second) makes all the files a test suite needs.

The sample values are those of pattern() below, so that a test can work out
what each pixel must show.
"""
import sys

import numpy as np


def pattern(kind, width, height):
    y, x = np.mgrid[0:height, 0:width]
    if kind in ("gray8", "gray7", "gray6"):
        return ((x * 7 + y * 13) % 256).astype(np.uint8)
    if kind == "gray8mid":
        return (16 + (x * 7 + y * 13) % 216).astype(np.uint8)
    if kind == "gray16":
        return ((x * 37 + y * 91) % 4096).astype(np.uint16)
    if kind == "signed16":
        return ((x * 301 + y * 577) % 60000 - 30000).astype(np.int16)
    if kind == "flat16":
        return np.full((height, width), 1000, dtype=np.uint16)
    if kind in ("rgb", "rgbplanar"):
        return np.stack([(x * 5) % 256, (y * 9) % 256, (x + y * 3) % 256], axis=-1).astype(np.uint8)
    raise SystemExit("unknown kind " + kind)


def dicom(out, kind, vr, preamble, width, height, window=None):
    import pydicom
    from pydicom.dataset import FileDataset, FileMetaDataset
    from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian, generate_uid

    explicit = vr == "explicit"
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian if explicit else ImplicitVRLittleEndian
    ds = FileDataset(out, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.is_little_endian = True
    ds.is_implicit_VR = not explicit
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyDate = "20240102"
    ds.Modality = "OT"
    ds.PatientName = "Test^Patient"
    ds.PatientID = "PV-0001"
    ds.Rows = height
    ds.Columns = width
    ds.PixelSpacing = [0.5, 0.25]
    data = pattern(kind, width, height)
    if kind in ("rgb", "rgbplanar"):
        ds.SamplesPerPixel = 3
        ds.PhotometricInterpretation = "RGB"
        ds.PlanarConfiguration = 1 if kind == "rgbplanar" else 0
        ds.BitsAllocated = ds.BitsStored = 8
        ds.HighBit = 7
        ds.PixelRepresentation = 0
        if kind == "rgbplanar":
            data = np.ascontiguousarray(data.transpose(2, 0, 1))
    else:
        ds.SamplesPerPixel = 1
        ds.PhotometricInterpretation = "MONOCHROME2"
        ds.BitsAllocated = 8 if kind in ("gray8", "gray8mid", "gray7", "gray6") else 16
        ds.BitsStored = {"gray8": 8, "gray8mid": 8, "gray7": 7, "gray6": 6, "gray16": 12, "signed16": 16,
                         "flat16": 16}[kind]
        ds.HighBit = ds.BitsStored - 1
        ds.PixelRepresentation = 1 if kind == "signed16" else 0
    if window:
        ds.WindowCenter = window[0]
        ds.WindowWidth = window[1]
        ds.RescaleIntercept = window[2]
        ds.RescaleSlope = 1
    ds.PixelData = data.tobytes()
    if preamble == "yes":
        ds.save_as(out, write_like_original=False)
    else:
        ds.preamble = None
        ds.file_meta = FileMetaDataset()
        pydicom.dcmwrite(out, ds, write_like_original=True)


def mrc(out, mode, nx, ny, nz):
    import mrcfile

    z, y, x = np.mgrid[0:nz, 0:ny, 0:nx]
    if mode == 0:
        data = ((x * 3 + y * 5 + z * 40) % 128).astype(np.int8)
    elif mode == 6:
        data = ((x * 997 + y * 31 + z * 5000) % 65536).astype(np.uint16)
    elif mode == 1:
        data = (x * 97 - y * 61 + z * 1000 - 500).astype(np.int16)
    else:
        data = (np.sin(x / 5.0) * 100 + y * 0.75 - z * 3.5).astype(np.float32)
    with mrcfile.new(out, overwrite=True) as m:
        m.set_data(data)
        m.header.label[0] = b"made for the reader tests".ljust(80)
        m.header.nlabl = 1


def mrc_expected(path, out):
    """The sections of an MRC file as the grey pictures the reader must show
    (read by mrcfile): modes 1, 2 and 6 scaled from the first section's
    smallest to largest value, bytes as stored; the file's first row at the
    bottom. One binary PGM per section, one after another."""
    import mrcfile

    with mrcfile.open(path, permissive=True) as m:
        data = np.asarray(m.data)
        mode = int(m.header.mode)
    if data.ndim == 2:
        data = data[np.newaxis]
    first = data[0].astype(np.float64)
    low, high = float(first.min()), float(first.max())
    with open(out, "wb") as f:
        for section in data:
            if mode in (1, 2, 6):
                k = 255.0 / (high - low) if high > low else 0.0
                grey = np.clip(np.round((section.astype(np.float64) - low) * k), 0, 255).astype(np.uint8)
            else:
                grey = section.view(np.uint8)
            grey = grey[::-1]
            f.write(b"P5\n%d %d\n255\n" % (grey.shape[1], grey.shape[0]))
            f.write(np.ascontiguousarray(grey).tobytes())


def photometric(path, value):
    import pydicom

    d = pydicom.dcmread(path)
    d.PhotometricInterpretation = value
    d.save_as(path)


def command(a):
    if len(a) >= 7 and a[0] == "dicom":
        window = [float(v) for v in a[7:10]] if len(a) >= 10 else None
        dicom(a[1], a[2], a[3], a[4], int(a[5]), int(a[6]), window)
    elif len(a) == 3 and a[0] == "mrc-expected":
        mrc_expected(a[1], a[2])
    elif len(a) == 6 and a[0] == "mrc":
        mrc(a[1], int(a[2]), int(a[3]), int(a[4]), int(a[5]))
    elif len(a) == 3 and a[0] == "photometric":
        photometric(a[1], a[2])
    else:
        raise SystemExit(__doc__)


def main(a):
    start = 0
    for i in range(len(a) + 1):
        if i == len(a) or a[i] == ";":
            command(a[start:i])
            start = i + 1


if __name__ == "__main__":
    main(sys.argv[1:])
