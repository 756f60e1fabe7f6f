#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges/PrvMemory.h"
#include "fileio/EncodedInput.h"
#include "fileio/EncodedInputNames.h"
#include "fileio/FormatDecision.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgressDialog.h"
#include "foundation/file_sandbox.h"
#include "platform/files/AppleDouble.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "support/external_tools.h"

namespace {

using pvtest::FileSandbox;
using pv::fileio::detail::SafeDecodedName;

constexpr OSType FourCC(const char (&c)[5]) {
    return (OSType(UInt8(c[0])) << 24) | (OSType(UInt8(c[1])) << 16) | (OSType(UInt8(c[2])) << 8) | UInt8(c[3]);
}

std::vector<int> Nummern(const std::string& aus, const std::string& marke) {
    std::vector<int> n;
    for (std::size_t p = aus.find(marke); p != std::string::npos; p = aus.find(marke, p + 1))
        n.push_back(std::stoi(aus.substr(p + marke.size())));
    return n;
}

std::string Base64(const std::string& daten, std::size_t breite = 76) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string aus, zeile;
    for (std::size_t i = 0; i < daten.size(); i += 3) {
        UInt32 g = UInt32(UInt8(daten[i])) << 16;
        if (i + 1 < daten.size()) g |= UInt32(UInt8(daten[i + 1])) << 8;
        if (i + 2 < daten.size()) g |= UInt8(daten[i + 2]);
        zeile += abc[(g >> 18) & 63];
        zeile += abc[(g >> 12) & 63];
        zeile += i + 1 < daten.size() ? abc[(g >> 6) & 63] : '=';
        zeile += i + 2 < daten.size() ? abc[g & 63] : '=';
        if (zeile.size() >= breite) {
            aus += zeile + "\r\n";
            zeile.clear();
        }
    }
    if (!zeile.empty()) aus += zeile + "\r\n";
    return aus;
}

std::string Yenc(const std::string& daten, const std::string& name) {
    std::string aus = "=ybegin line=128 size=" + std::to_string(daten.size()) + " name=" + name + "\r\n";
    std::size_t spalte = 0;
    for (char c : daten) {
        const UInt8 e = UInt8(UInt8(c) + 42);
        if (e == 0 || e == '\n' || e == '\r' || e == '=') {
            aus += '=';
            aus += char(UInt8(e + 64));
            spalte += 2;
        } else {
            aus += char(e);
            ++spalte;
        }
        if (spalte >= 128) {
            aus += "\r\n";
            spalte = 0;
        }
    }
    return aus + "\r\n=yend size=" + std::to_string(daten.size()) + "\r\n";
}

std::string Macbinary(const std::string& daten, const std::string& fork, const std::string& name) {
    std::string kopf(128, '\0');
    kopf[1] = char(name.size());
    kopf.replace(2, name.size(), name);
    kopf.replace(65, 8, "PNGfPXVN");
    auto lang = [&](std::size_t at, std::size_t n) {
        for (int k = 0; k < 4; ++k) kopf[at + k] = char((n >> (24 - 8 * k)) & 0xFF);
    };
    lang(83, daten.size());
    lang(87, fork.size());
    std::string aus = kopf + daten;
    if (!fork.empty()) aus += std::string((128 - daten.size() % 128) % 128, '\0') + fork;
    return aus;
}

class EncodedInput : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 1;
        G_messagenormal = false;
        FileSandbox::Mkdir(box.Path("work"));
    }
    void TearDown() override {
        *G_origingParameterPtr = gespeichert_;
        G_messagenormal = true;
    }

    using Decoder = Boolean (*)(FSSpec&, Ptr, SInt32, SInt32, Prozentdialogrec*);

    // Runs one decoder on the bytes as the data of `name` in work/; the
    // FSSpec afterwards and the messages shown.
    struct Ergebnis {
        bool ok = false;
        FSSpec datei;
        std::string pfad;  // of the decoded file
        std::vector<int> meldungen;
    };
    Ergebnis Dekodieren(Decoder dekoder, const std::string& daten, const std::string& name = "input.txt") {
        const std::string quelle = box.Path("work/" + name);
        FileSandbox::Write(quelle, daten);
        Ergebnis e;
        e.datei = FileSandbox::Spec(quelle);
        std::string kopie = daten + std::string(16, '\0');
        testing::internal::CaptureStderr();
        e.ok = dekoder(e.datei, kopie.data(), SInt32(daten.size()), 1, nullptr);
        e.meldungen = Nummern(testing::internal::GetCapturedStderr(), "[PV] Error (ALRTOK): ");
        pv::files::SpecToPath(e.datei, e.pfad);
        return e;
    }
    static Boolean Mime(FSSpec& datei, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
        FSSpec ordner;
        SInt32 teile = 0;
        const Boolean ok = Mimetesten(datei, puffer, laenge, modus, prozent, false, ordner, teile);
        letzteteile = teile;
        // The part folder as a browser is opened on it: the folder's own id
        // and its name.
        letzterordner.clear();
        pv::files::DirIDToPath(ordner.parID, letzterordner);
        if (!letzterordner.empty()) {
            EXPECT_EQ(letzterordner.substr(letzterordner.rfind('/') + 1), ordner.name.str());
        }
        return ok;
    }
    static inline SInt32 letzteteile = 0;
    static inline std::string letzterordner;

    std::string Png() {
        const std::string pfad = box.Path("work/bild.png");
        if (!FileSandbox::Exists(pfad)) {
            EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "37x23", "gradient:red-blue", "-fill", "white",
                                            "-draw", "circle 18,11 18,4", pfad}));
        }
        return FileSandbox::Read(pfad);
    }

    FileSandbox box;
    Parameterrec gespeichert_;
};

// Each encoding of a PNG decodes to the very bytes of the PNG, as a stationery
// file of the expected type in the temporary folder; the whole open
// preparation then hands those bytes to the readers.
TEST_F(EncodedInput, EveryEncodingGivesBackThePngByteForByte) {
    const std::string png = Png();
    ASSERT_GT(png.size(), 100u);
    std::string uu, b64;
    ASSERT_TRUE(pvtool::Vorhanden("/usr/bin/uuencode"));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/uuencode", box.Path("work/bild.png"), "von uu.png"}, &uu));
    std::string uum;  // its base64 form
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/uuencode", "-m", box.Path("work/bild.png"), "von uu64.png"}, &uum));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/base64", box.Path("work/bild.png")}, &b64));
    // Lines of any length: one line for the whole file, or 300 characters.
    std::string b64eine, b64breit;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/base64", "-w", "0", box.Path("work/bild.png")}, &b64eine));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/base64", "-w", "300", box.Path("work/bild.png")}, &b64breit));
    ASSERT_GT(b64eine.size(), 1000u);
    const std::string mail = "From: a@example.org\r\nSubject: picture\r\nMIME-Version: 1.0\r\n"
                             "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n--XX\r\n"
                             "Content-Type: text/plain\r\n\r\nHello\r\n\r\n--XX\r\n"
                             "Content-Type: image/png; name=\"mail.png\"\r\n"
                             "Content-Transfer-Encoding: base64\r\n"
                             "Content-Disposition: attachment; filename=\"mail.png\"\r\n\r\n" +
                             Base64(png) + "\r\n--XX--\r\n";
    std::string mailLang = mail;
    mailLang.replace(mailLang.find(Base64(png)), Base64(png).size(), Base64(png, 300));
    // The same mail with bare line feeds, as mail tools on this system write it.
    std::string mailLf;
    for (char c : mail)
        if (c != '\r') mailLf += c;

    struct Fall {
        const char* art;
        Decoder dekoder;
        std::string daten;
        std::string name;   // of the decoded file
        OSType typ;
    };
    const std::vector<Fall> faelle{
        {"base64", Base64auspacken, b64, "input.txt", FourCC("BINA")},
        {"base64 in one line", Base64auspacken, b64eine, "input", FourCC("BINA")},
        {"base64 in lines of 300", Base64auspacken, b64breit, "input", FourCC("BINA")},
        {"uuencode", Uuencodeauspacken, uu, "von uu.png", FourCC("BINA")},
        {"uuencode -m", Uuencodeauspacken, uum, "von uu64.png", FourCC("BINA")},
        // Text before the marker may hold tabs (only bytes below 9 end the search).
        {"uuencode after a tab", Uuencodeauspacken, "Picture:\tattached\n" + uu, "von uu", FourCC("BINA")},
        {"yEnc", Yencauspacken, Yenc(png, "y enc.png"), "y enc.png", FourCC("BINA")},
        {"MacBinary", Macbinaryauspacken, Macbinary(png, "", "mac.png"), "mac.png", FourCC("PNGf")},
        {"mail", Mime, mail, "mail.png", FourCC("BINA")},
        {"mail with LF", Mime, mailLf, "mail.png", FourCC("BINA")},
        {"mail with long lines", Mime, mailLang, "mail.png", FourCC("BINA")},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.art);
        const Ergebnis e = Dekodieren(f.dekoder, f.daten);
        ASSERT_TRUE(e.ok);
        EXPECT_TRUE(e.meldungen.empty());
        EXPECT_EQ(FileSandbox::Read(e.pfad), png);
        EXPECT_EQ(e.pfad.substr(e.pfad.rfind('/') + 1).substr(0, f.name.size()), f.name);
        FInfo info;
        ASSERT_EQ(FSpGetFInfo(&e.datei, &info), noErr);
        EXPECT_EQ(info.fdType, f.typ);
        // (A creator the extension implies is not kept beside a .png.)
        if (f.typ == FourCC("BINA")) {
            EXPECT_EQ(info.fdCreator, FourCC("PXVN"));
        }
        EXPECT_TRUE(Istformularblock(e.datei));

        // The open preparation starts over with the decoded file.
        const std::string quelle = box.Path("work/open-" + std::string(f.art));
        FileSandbox::Write(quelle, f.daten);
        Ptr puffer = nullptr;
        SInt32 laenge = 0;
        Dateiauswahlrec auswahl;
        auswahl.datei = FileSandbox::Spec(quelle);
        FInfo fi;
        bool photocd = false;
        Prozentdialogrec* prozent = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Dateizumladenvorbereiten(puffer, laenge, auswahl, fi, photocd, 1, false, prozent));
        testing::internal::GetCapturedStderr();
        Infodialogloeschen(prozent);
        ASSERT_NE(puffer, nullptr);
        EXPECT_EQ(std::string(puffer, std::size_t(laenge)), png);
        PrvDisposePtr(&puffer);
    }
}

TEST_F(EncodedInput, NamesFromTheDataBecomeOneSafeComponent) {
    const std::string lang(150, 'x');
    std::string umlaute;
    for (int i = 0; i < 150; ++i) umlaute += "\xC3\xA9";  // é, two bytes each
    struct Fall {
        std::string roh;
        std::string erwartet;
    };
    const std::vector<Fall> faelle{
        {"../../x", "x"},
        {"/etc/passwd", "passwd"},
        {"..", "fallback"},
        {"...hidden.png", "hidden.png"},
        {"C:\\Users\\me\\photo.jpg", "photo.jpg"},
        {"a\x01" "b\x7F" "c:d.png", "a_b_c_d.png"},
        {std::string("bad\xFF\xC3.png"), "bad__.png"},
        {std::string("over\xC1\x81long\xC0\xAF.png"), "over__long__.png"},  // overlong pairs
        {std::string("a\xE0\x80\xAF" "b\xF0\x80\x80\xAF" "c.png"), "a___b____c.png"},  // longer overlong forms
        {std::string("s\xED\xA0\x80" "t\xF4\x90\x80\x80" "u\xF5\x80\x80\x80.png"), "s___t____u____.png"},  // surrogates, past U+10FFFF
        {std::string("ok\xE2\x82\xAC\xF0\x9F\x93\xB7\xED\x9F\xBF.png"), "ok\xE2\x82\xAC\xF0\x9F\x93\xB7\xED\x9F\xBF.png"},
        {"  spaced.png  ", "spaced.png"},
        {"", "fallback"},
        {lang + lang + ".jpeg", lang + std::string(pv::fileio::detail::kDecodedNameMax - 150 - 5, 'x') + ".jpeg"},
    };
    for (const Fall& f : faelle) EXPECT_EQ(SafeDecodedName(f.roh, "fallback"), f.erwartet) << f.roh;
    // A long UTF-8 name is cut on a character boundary.
    const std::string kurz = SafeDecodedName(umlaute + ".png");
    EXPECT_LE(kurz.size(), pv::fileio::detail::kDecodedNameMax);
    EXPECT_EQ(kurz.substr(kurz.size() - 4), ".png");
    EXPECT_EQ(kurz.size() % 2, 0u);  // 2-byte characters plus ".png"
    EXPECT_EQ(SafeDecodedName("/../..", ""), "decoded");
}

// Hostile names in every decoder: the file lands in the temporary folder
// under a safe name and never replaces a file that is there.
TEST_F(EncodedInput, HostileNamesNeverLeaveTheFolderOrOverwrite) {
    const std::string png = Png();
    std::string langname;
    for (int i = 0; i < 120; ++i) langname += "\xE6\x97\xA5";  // 3 bytes each
    langname += ".png";
    for (const std::string& roh : {std::string("../../x.png"), std::string("/etc/passwd"), langname}) {
        SCOPED_TRACE(roh.substr(0, 20));
        const Ergebnis erstes = Dekodieren(Yencauspacken, Yenc(png, roh));
        ASSERT_TRUE(erstes.ok);
        FileSandbox::Write(erstes.pfad, "keep me");
        const Ergebnis zweites = Dekodieren(Yencauspacken, Yenc(png, roh));
        ASSERT_TRUE(zweites.ok);
        EXPECT_NE(zweites.pfad, erstes.pfad);
        EXPECT_EQ(FileSandbox::Read(erstes.pfad), "keep me");
        EXPECT_EQ(FileSandbox::Read(zweites.pfad), png);
        for (const std::string& p : {erstes.pfad, zweites.pfad}) {
            const std::string name = p.substr(p.rfind('/') + 1);
            EXPECT_EQ(p.substr(0, p.rfind('/')), erstes.pfad.substr(0, erstes.pfad.rfind('/')));
            EXPECT_NE(name[0], '.');
            EXPECT_LE(name.size(), 255u);
        }
    }
    EXPECT_FALSE(FileSandbox::Exists(box.Path("x.png")));
    // MacBinary and uuencode names take the same road.
    const Ergebnis mac = Dekodieren(Macbinaryauspacken, Macbinary(png, "", "../../evil.png"));
    ASSERT_TRUE(mac.ok);
    EXPECT_EQ(mac.pfad.substr(mac.pfad.rfind('/') + 1), "evil.png");
    const Ergebnis uu = Dekodieren(Uuencodeauspacken, "begin 644 ../a.png\n#86)C\n`\nend\n");
    ASSERT_TRUE(uu.ok);
    EXPECT_EQ(uu.pfad.substr(uu.pfad.rfind('/') + 1), "a.png");
    EXPECT_EQ(FileSandbox::Read(uu.pfad), "abc");
}

TEST_F(EncodedInput, MacBinaryForksAndRecognition) {
    const std::string daten(256, 'd'), fork(100, 'r');
    const std::string mb = Macbinary(daten, fork, "forks");
    ASSERT_EQ(mb.size(), 484u);
    const Ergebnis e = Dekodieren(Macbinaryauspacken, mb);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(FileSandbox::Read(e.pfad), daten);
    std::vector<UInt8> gelesen;
    ASSERT_EQ(pv::files::ReadResourceFork(e.pfad, gelesen), noErr);
    EXPECT_EQ(std::string(gelesen.begin(), gelesen.end()), fork);

    // As encoders write it: both forks padded to 128 bytes.
    const std::string png = Png();
    const std::string gepolstert =
        Macbinary(png, fork, "padded.png") + std::string((128 - fork.size() % 128) % 128, '\0');
    ASSERT_EQ(gepolstert.size() % 128, 0u);
    const Ergebnis p = Dekodieren(Macbinaryauspacken, gepolstert);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(FileSandbox::Read(p.pfad), png);
    ASSERT_EQ(pv::files::ReadResourceFork(p.pfad, gelesen), noErr);
    EXPECT_EQ(std::string(gelesen.begin(), gelesen.end()), fork);

    // Not recognised: a length that is not header plus forks (padded or
    // not), a bad version byte, a name length of 0 or 64, both forks empty.
    std::vector<std::string> fremd{mb + "x", mb.substr(0, 483), gepolstert + "x"};
    std::string v = mb;
    v[0] = 1;
    fremd.push_back(v);
    v = mb;
    v[1] = 0;
    fremd.push_back(v);
    v = mb;
    v[1] = 64;
    fremd.push_back(v);
    fremd.push_back(Macbinary("", "", "leer"));
    for (const std::string& f : fremd) EXPECT_FALSE(Dekodieren(Macbinaryauspacken, f).ok);
}

TEST_F(EncodedInput, TextDecodersByTheirRules) {
    // yEnc: "=J" is the escaped byte 0xE0; the characters after it decode
    // normally.
    const Ergebnis y = Dekodieren(Yencauspacken, "=ybegin line=128 size=3 name=e.bin\r\n=Jkl\r\n=yend\r\n");
    ASSERT_TRUE(y.ok);
    EXPECT_EQ(FileSandbox::Read(y.pfad), "\xE0\x41\x42");
    // A multi-part yEnc file is refused with message 185.
    const Ergebnis teile = Dekodieren(Yencauspacken, "=ybegin part=1 line=128 size=3 name=p.bin\r\n=ypart begin=1\r\nkl\r\n");
    EXPECT_FALSE(teile.ok);
    EXPECT_EQ(teile.meldungen, std::vector<int>{185});
    const Ergebnis zweite = Dekodieren(
        Yencauspacken, "=ybegin part=1 total=2 line=128 size=3 name=p.bin\r\n=ypart begin=1 end=2\r\nkl\r\n=yend\r\n");
    EXPECT_FALSE(zweite.ok);
    EXPECT_EQ(zweite.meldungen, std::vector<int>{185});
    // The only part of a post of one part is the whole file.
    const Ergebnis einzige = Dekodieren(
        Yencauspacken,
        "=ybegin part=1 total=1 line=128 size=3 name=o.bin\r\n=ypart begin=1 end=3\r\nklm\r\n=yend size=3 part=1\r\n");
    ASSERT_TRUE(einzige.ok);
    EXPECT_TRUE(einzige.meldungen.empty());
    EXPECT_EQ(FileSandbox::Read(einzige.pfad), "ABC");
    // Cut off before "=yend": the part that is there, and message 184.
    const Ergebnis kurz = Dekodieren(Yencauspacken, "=ybegin line=128 size=9 name=k.bin\r\nkl");
    ASSERT_TRUE(kurz.ok);
    EXPECT_EQ(FileSandbox::Read(kurz.pfad), "AB");
    EXPECT_EQ(kurz.meldungen, std::vector<int>{184});

    // uuencode: a 40-character name is cut to its first three characters;
    // "`" stands for zero values.
    const Ergebnis uu = Dekodieren(Uuencodeauspacken,
                                   "begin 644 " + std::string(36, 'n') + ".png\n#````\n`\nend\n");
    ASSERT_TRUE(uu.ok);
    EXPECT_EQ(uu.pfad.substr(uu.pfad.rfind('/') + 1), "nnn");
    EXPECT_EQ(FileSandbox::Read(uu.pfad), std::string(3, '\0'));
    const Ergebnis uukurz = Dekodieren(Uuencodeauspacken, "begin 644 k.bin\n#86)C\n");
    ASSERT_TRUE(uukurz.ok);
    EXPECT_EQ(uukurz.meldungen, std::vector<int>{111});
    EXPECT_FALSE(Dekodieren(Uuencodeauspacken, "begin 64x name\n#86)C\nend\n").ok);

    // Plain base64: a short last line only within the last 10 bytes; 16
    // bytes or fewer are not taken.
    const std::string b = Base64(std::string(60, 'q'));
    EXPECT_TRUE(Dekodieren(Base64auspacken, b).ok);
    EXPECT_FALSE(Dekodieren(Base64auspacken, "QUJD\r\n" + std::string("QUJ\r\n") + std::string(40, 'Q') + "\r\n").ok);
    EXPECT_FALSE(Dekodieren(Base64auspacken, Base64("short")).ok);
    EXPECT_FALSE(Dekodieren(Base64auspacken, "not base64 at all, just text\r\n").ok);
    const Ergebnis gepolstert = Dekodieren(Base64auspacken, Base64(std::string(20, 'z')));
    ASSERT_TRUE(gepolstert.ok);
    EXPECT_EQ(FileSandbox::Read(gepolstert.pfad), std::string(20, 'z'));
}

TEST_F(EncodedInput, MailPartsWithinTheSearchLimit) {
    const std::string teil = "Content-Type: image/png; name=\"p.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                             Base64(std::string(50, 'p')) + "\r\n";
    auto fuellung = [](std::size_t n) {
        std::string s;
        while (s.size() < n) s += "X-Filler: some header text\r\n";
        return s.substr(0, n);
    };
    // Data that does not begin as a mail is searched in its first 10,240
    // bytes only; a mail (its first line a header field) whole.
    auto text = [](std::size_t n) {
        std::string s;
        while (s.size() < n) s += "just some lines of text\r\n";
        return s.substr(0, n);
    };
    EXPECT_TRUE(Dekodieren(Mime, text(9000) + teil).ok);
    EXPECT_FALSE(Dekodieren(Mime, text(12000) + teil).ok);
    EXPECT_TRUE(Dekodieren(Mime, fuellung(9000) + teil).ok);
    EXPECT_TRUE(Dekodieren(Mime, fuellung(12000) + teil).ok);
    // A "message/" header widens the search to the whole mail; two parts
    // make two files in the new folder.
    const Ergebnis zwei =
        Dekodieren(Mime, "Content-Type: message/rfc822\r\n" + fuellung(12000) + teil + "--b\r\n" + teil);
    ASSERT_TRUE(zwei.ok);
    EXPECT_EQ(letzteteile, 2);
    std::vector<std::string> dateien = FileSandbox::List(letzterordner);
    std::erase_if(dateien, [](const std::string& n) { return n.starts_with("._"); });
    EXPECT_EQ(dateien.size(), 2u);
    // A byte above 127 before the part stops the search, except in a mail
    // (a text in UTF-8 or Latin-1).
    EXPECT_FALSE(Dekodieren(Mime, "caf\xC3\xA9 notes\r\n" + teil).ok);
    EXPECT_TRUE(Dekodieren(Mime, "Subject: caf\xC3\xA9\r\n\r\nGr\xC3\xBC\xC3\x9F" "e\r\n" + teil).ok);
    // A vCard's photo: the data starts on the line after the marker and
    // ends before the next property.
    const Ergebnis karte = Dekodieren(Mime, "BEGIN:VCARD\r\nFN:Someone\r\nPHOTO;ENCODING=BASE64:\r\n" +
                                                Base64(std::string(40, 'v')) + "END:VCARD\r\n");
    ASSERT_TRUE(karte.ok);
    EXPECT_EQ(FileSandbox::Read(karte.pfad), std::string(40, 'v'));
    // Address books of today: version 3 with ENCODING=b and the data on the
    // property's own line, folded at 75 characters with a leading blank;
    // version 2.1 with the parameters in another order.
    std::string flach;
    for (char c : Base64(std::string(200, 'w'), 1000))
        if (c != '\r' && c != '\n') flach += c;
    std::string gefaltet = "PHOTO;ENCODING=b;TYPE=JPEG:";
    for (std::size_t i = 0; i < flach.size(); i += 74) gefaltet += (i ? "\r\n " : "") + flach.substr(i, 74);
    const Ergebnis drei = Dekodieren(Mime, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Someone\r\n" + gefaltet +
                                               "\r\nTEL:123\r\nEND:VCARD\r\n");
    ASSERT_TRUE(drei.ok);
    EXPECT_EQ(FileSandbox::Read(drei.pfad), std::string(200, 'w'));
    const Ergebnis zwei1 = Dekodieren(Mime, "BEGIN:VCARD\r\nVERSION:2.1\r\nphoto;type=JPEG;encoding=BASE64:" +
                                                flach.substr(0, 76) + "\r\n " + flach.substr(76) + "\r\n\r\nEND:VCARD\r\n");
    ASSERT_TRUE(zwei1.ok);
    EXPECT_EQ(FileSandbox::Read(zwei1.pfad), std::string(200, 'w'));
    // Only an octet-stream attachment: message 113 and an empty name.
    const Ergebnis oktett =
        Dekodieren(Mime, "Content-Type: application/octet-stream\r\n\r\nAAAA\r\n");
    EXPECT_TRUE(oktett.ok);
    EXPECT_EQ(oktett.meldungen, std::vector<int>{113});
}

// Mails as mail programs write them: Python's email library gives each part
// its own MIME-Version line and names the file in Content-Disposition only;
// web mail adds fields of its own (X-Attachment-Id, Content-ID) and folds
// long header lines. Every such field belongs to the part's header, so each
// part decodes to the very bytes of its picture under the file's name.
TEST_F(EncodedInput, MailsOfMailProgramsDecodeWhateverFieldsTheirPartsCarry) {
    if (!pvtool::Vorhanden("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
    const std::string png = Png();
    const std::string skript = box.Path("work/mail.py");
    FileSandbox::Write(skript,
                       "import sys\n"
                       "from email.message import EmailMessage\n"
                       "bild = open(sys.argv[1], 'rb').read()\n"
                       "m = EmailMessage(); m['Subject'] = 'pictures'; m['From'] = 'a@example.org'\n"
                       "m.set_content('Hello')\n"
                       "for name in sys.argv[3:]:\n"
                       "    m.add_attachment(bild, maintype='image', subtype='png', filename=name)\n"
                       "open(sys.argv[2], 'wb').write(bytes(m))\n");
    auto mail = [&](const std::vector<std::string>& namen) {
        std::vector<std::string> aufruf{"/usr/bin/python3", skript, box.Path("work/bild.png"), box.Path("work/m.eml")};
        aufruf.insert(aufruf.end(), namen.begin(), namen.end());
        EXPECT_TRUE(pvtool::Ausfuehren(aufruf));
        return FileSandbox::Read(box.Path("work/m.eml"));
    };
    const std::string eine = mail({"garden.png"});
    ASSERT_NE(eine.find("MIME-Version"), eine.rfind("MIME-Version"));  // a part carries its own
    const Ergebnis e = Dekodieren(Mime, eine, "one.eml");
    ASSERT_TRUE(e.ok);
    EXPECT_TRUE(e.meldungen.empty());
    EXPECT_EQ(FileSandbox::Read(e.pfad), png);
    EXPECT_EQ(e.pfad.substr(e.pfad.rfind('/') + 1), "garden.png");

    // A name beyond ASCII, which the library writes in the extended form
    // (filename*=utf-8''%E5%86%99...).
    const Ergebnis weit = Dekodieren(Mime, mail({"\xE5\x86\x99\xE7\x9C\x9F K\xC3\xB6ln.png"}), "far.eml");
    ASSERT_TRUE(weit.ok);
    EXPECT_EQ(FileSandbox::Read(weit.pfad), png);
    EXPECT_EQ(weit.pfad.substr(weit.pfad.rfind('/') + 1), "\xE5\x86\x99\xE7\x9C\x9F K\xC3\xB6ln.png");

    const Ergebnis zwei = Dekodieren(Mime, mail({"a.png", "b.png"}), "two.eml");
    ASSERT_TRUE(zwei.ok);
    EXPECT_EQ(letzteteile, 2);
    for (const char* n : {"a.png", "b.png"}) EXPECT_EQ(FileSandbox::Read(letzterordner + "/" + n), png) << n;

    // Mails with many kilobytes of HTML before the picture, with a text in
    // 8 bits, and in a mailbox.
    const std::string skript2 = box.Path("work/mail2.py");
    FileSandbox::Write(skript2,
                       "import sys\n"
                       "from email.message import EmailMessage\n"
                       "bild = open(sys.argv[1], 'rb').read()\n"
                       "m = EmailMessage(); m['Subject'] = 'Gr\\u00fc\\u00dfe'; m['From'] = 'a@example.org'\n"
                       "m.set_content('Hallo ' * 20)\n"
                       "m.add_alternative('<p>Hallo</p>' * 2000, subtype='html')\n"
                       "m.add_attachment(bild, maintype='image', subtype='png', filename='lang.png')\n"
                       "open(sys.argv[2], 'wb').write(bytes(m))\n"
                       "m = EmailMessage(); m['Subject'] = 'x'; m['From'] = 'a@example.org'\n"
                       "m.set_content('Gr\\u00fc\\u00dfe aus K\\u00f6ln', cte='8bit')\n"
                       "m.add_attachment(bild, maintype='image', subtype='png', filename='acht.png')\n"
                       "open(sys.argv[3], 'wb').write(bytes(m))\n");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/python3", skript2, box.Path("work/bild.png"), box.Path("work/lang.eml"),
                                    box.Path("work/acht.eml")}));
    const std::string lang = FileSandbox::Read(box.Path("work/lang.eml"));
    ASSERT_GT(lang.find("Content-Type: image/png"), 10240u);
    for (const auto& [mailtext, name] : {std::pair{lang, "lang.png"},
                                          std::pair{FileSandbox::Read(box.Path("work/acht.eml")), "acht.png"},
                                          std::pair{"From a@example.org Tue Dec 29 10:00:00 2026\n" + lang, "lang.png"}}) {
        SCOPED_TRACE(name);
        const Ergebnis r = Dekodieren(Mime, mailtext, "m.eml");
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(FileSandbox::Read(r.pfad), png);
        EXPECT_EQ(r.pfad.substr(r.pfad.rfind('/') + 1), name);
    }

    // A web mail's part: a folded Content-Type, the encoding, then fields
    // of the mail service (a name in a field other than the Content ones
    // names nothing).
    const std::string web = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n--b1\r\n"
                            "Content-Type: text/plain\r\n\r\nsee picture\r\n--b1\r\n"
                            "Content-Type: image/png;\r\n\tname=\"web shot.png\"\r\n"
                            "Content-Disposition: attachment;\r\n\tfilename=\"web shot.png\"\r\n"
                            "Content-Transfer-Encoding: base64\r\n"
                            "Content-ID: <f_abc123>\r\nX-Attachment-Id: f_abc123\r\n"
                            "X-Sender-Info: username=\"someone\";\r\n\tfilename=\"other.png\"\r\n\r\n" +
                            Base64(png) + "--b1--\r\n";
    const Ergebnis w = Dekodieren(Mime, web, "web.eml");
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(FileSandbox::Read(w.pfad), png);
    EXPECT_EQ(w.pfad.substr(w.pfad.rfind('/') + 1), "web shot.png");
    // Lines that end in a blank (as mail programs keep them when a text is
    // copied): the blanks are no data.
    std::string blanks;
    for (std::size_t p = 0, q; (q = Base64(png).find("\r\n", p)) != std::string::npos; p = q + 2)
        blanks += Base64(png).substr(p, q - p) + " \r\n";
    const Ergebnis b = Dekodieren(Mime, "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                                            blanks + "\r\n", "blanks.eml");
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(FileSandbox::Read(b.pfad), png);
    // The extended form in Latin-1.
    const std::string latin = "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
                              "Content-Disposition: attachment; filename*=iso-8859-1''K%F6ln.png\r\n\r\n" +
                              Base64(png) + "\r\n";
    const Ergebnis l1 = Dekodieren(Mime, latin, "latin.eml");
    ASSERT_TRUE(l1.ok);
    EXPECT_EQ(l1.pfad.substr(l1.pfad.rfind('/') + 1), "K\xC3\xB6ln.png");
    // Header names and values in any case, no blank after a colon.
    const std::string klein = "Content-type: image/PNG; name=\"small.png\"\r\n"
                              "content-transfer-encoding:Base64\r\n\r\n" + Base64(png) + "\r\n";
    const Ergebnis k = Dekodieren(Mime, klein, "small.eml");
    ASSERT_TRUE(k.ok);
    EXPECT_TRUE(k.meldungen.empty());
    EXPECT_EQ(FileSandbox::Read(k.pfad), png);

    // Outside a person's own open a mail of several pictures is refused with
    // its reason (message 188); no browser is made for parts a batch step
    // removes again.
    const std::string quelle = box.Path("work/several.eml");
    FileSandbox::Write(quelle, mail({"a.png", "b.png"}));
    Ptr puffer = nullptr;
    SInt32 laenge = 0;
    Dateiauswahlrec auswahl;
    auswahl.datei = FileSandbox::Spec(quelle);
    FInfo fi;
    bool photocd = false;
    Prozentdialogrec* prozent = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Dateizumladenvorbereiten(puffer, laenge, auswahl, fi, photocd, 1, false, prozent));
    EXPECT_EQ(Nummern(testing::internal::GetCapturedStderr(), "[PV] Error (ALRTOK): "), std::vector<int>{188});
    Infodialogloeschen(prozent);
    PrvDisposePtr(&puffer);
}

}  // namespace
