// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/HeifBoxes.h"

#include <optional>

namespace imbrica::test {

namespace {

// Edits HEIF files held in strings, to give tests a false declared size or an added clean
// aperture. The size edit overwrites bytes in place, so nothing moves. The aperture edit inserts
// bytes in two places, and must then enlarge each enclosing box and shift the file offsets that
// point at picture data. Both build on the same big-endian reads and writes, and return an empty
// string when the boxes they need are not found.
uint64_t ReadBig(const std::string& bytes, size_t at, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        // The cast stops a byte of 0x80 or more from being sign-extended into the higher bits.
        // Bytes 01 02 give 258; a count of 0 gives 0, which suits absent fields.
        value = value << 8 | uint8_t(bytes[at + i]);
    }
    return value;
}

void WriteBig(std::string& bytes, size_t at, size_t count, uint64_t value) {
    // Fills from the last byte backwards, so the lowest byte lands last; bits beyond count bytes
    // are dropped.
    for (size_t i = count; i-- > 0; value >>= 8) {
        bytes[at + i] = char(value & 0xff);
    }
}

std::string Big32(uint32_t value) {
    std::string bytes(4, '\0');
    WriteBig(bytes, 0, 4, value);
    return bytes;
}

struct Box {
    size_t at = 0;    // where its size field starts
    size_t size = 0;  // header included
};

// The child box of that type among the boxes from first to end; 32-bit sizes only.
std::optional<Box> FindBox(const std::string& bytes, size_t first, size_t end, const char* type) {
    for (size_t at = first; at + 8 <= end;) {
        const size_t size = ReadBig(bytes, at, 4);
        // A size below 8 cannot cover its own header, and 0 would keep the loop in place; a box
        // reaching past end is refused as well.
        if (size < 8 || at + size > end) {
            return std::nullopt;
        }
        if (bytes.compare(at + 4, 4, type) == 0) {
            return Box{at, size};
        }
        at += size;
    }
    return std::nullopt;
}

int CountBoxes(const std::string& bytes, const Box& parent) {
    int count = 0;
    // Children start right behind the 8-byte header, so the parent must be a plain box without
    // version and flags. A parent of 48 bytes with two children of 20 counts 2.
    for (size_t at = parent.at + 8; at + 8 <= parent.at + parent.size; ++count) {
        at += ReadBig(bytes, at, 4);
    }
    return count;
}

void Grow(std::string& bytes, const Box& box, size_t grown) {
    // Adds to the size recorded when the box was found, not to the one in the file, so a box needs
    // its whole growth in a single call.
    WriteBig(bytes, box.at, 4, box.size + grown);
}

// Moves every file offset of the item locations ('iloc', construction method 0) by delta.
bool ShiftItemLocations(std::string& bytes, const Box& iloc, size_t delta) {
    const int version = uint8_t(bytes[iloc.at + 8]);
    size_t p = iloc.at + 12;
    // Each nibble is a field width in bytes: 0x44 means 4-byte offsets and 4-byte lengths.
    const size_t offsetSize = uint8_t(bytes[p]) >> 4, lengthSize = uint8_t(bytes[p]) & 15;
    const size_t baseSize = uint8_t(bytes[p + 1]) >> 4;
    const size_t indexSize = version >= 1 ? uint8_t(bytes[p + 1]) & 15 : 0;
    p += 2;
    const size_t idSize = version < 2 ? 2 : 4;
    const uint64_t items = ReadBig(bytes, p, idSize);
    p += idSize;
    const auto shift = [&](size_t at, size_t size) {
        WriteBig(bytes, at, size, ReadBig(bytes, at, size) + delta);
    };
    for (uint64_t item = 0; item < items; ++item) {
        p += idSize;
        int method = 0;
        if (version >= 1) {
            method = int(ReadBig(bytes, p, 2) & 15);
            p += 2;
        }
        p += 2;  // data reference index
        const size_t base = p;
        p += baseSize;
        const uint64_t extents = ReadBig(bytes, p, 2);
        p += 2;
        // Extent offsets are relative to the base, so where a base is stored it alone moves;
        // shifting both would count delta twice.
        if (method == 0 && baseSize > 0) {
            shift(base, baseSize);
        }
        for (uint64_t e = 0; e < extents; ++e) {
            p += indexSize;
            if (method == 0 && baseSize == 0) {
                shift(p, offsetSize);
            }
            p += offsetSize + lengthSize;
        }
        // Walking past the end of the box means the fields were misread, and the caller then
        // discards the edited copy.
        if (p > iloc.at + iloc.size) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string WithDeclaredSize(const std::string& heif, uint32_t width, uint32_t height) {
    // An 'ispe' is its header, version and flags, then width and height, 32 bits each.
    std::string edited = heif;
    size_t patched = 0;
    // The match is on the type field, 4 bytes into the box, which puts width at +8 and height at
    // +12. Every match is patched, not just that of the primary item.
    for (size_t ispe = edited.find("ispe"); ispe != std::string::npos && ispe + 16 <= edited.size();
         ispe = edited.find("ispe", ispe + 4), ++patched) {
        WriteBig(edited, ispe + 8, 4, width);
        WriteBig(edited, ispe + 12, 4, height);
    }
    return patched > 0 ? edited : std::string();
}

std::string WithCleanAperture(const std::string& heif, int32_t pictureWidth, int32_t pictureHeight,
                              int32_t width, int32_t height, int32_t left, int32_t top) {
    std::string bytes = heif;
    const auto meta = FindBox(bytes, 0, bytes.size(), "meta");
    if (!meta) {
        return {};
    }
    // meta is a full box: its children start after its version and flags.
    const size_t metaEnd = meta->at + meta->size;
    const auto pitm = FindBox(bytes, meta->at + 12, metaEnd, "pitm");
    const auto iloc = FindBox(bytes, meta->at + 12, metaEnd, "iloc");
    const auto iprp = FindBox(bytes, meta->at + 12, metaEnd, "iprp");
    // With iloc ahead of iprp, the insertions below leave its position valid for the final shift.
    if (!pitm || !iloc || !iprp || iloc->at > iprp->at) {
        return {};
    }
    const size_t iprpEnd = iprp->at + iprp->size;
    const auto ipco = FindBox(bytes, iprp->at + 8, iprpEnd, "ipco");
    const auto ipma = FindBox(bytes, iprp->at + 8, iprpEnd, "ipma");
    if (!ipco || !ipma || ipco->at > ipma->at) {
        return {};
    }
    const uint64_t primary = ReadBig(bytes, pitm->at + 12, bytes[pitm->at + 8] == 0 ? 2 : 4);
    // Associations number properties from 1, so one appended behind four existing ones gets 5.
    const int property = CountBoxes(bytes, *ipco) + 1;

    // The primary item's association list gets the new property, marked essential.
    const int ipmaVersion = uint8_t(bytes[ipma->at + 8]);
    // The lowest flag bit selects 2-byte associations instead of 1-byte ones.
    const bool wideIndex = (ReadBig(bytes, ipma->at + 9, 3) & 1) != 0;
    const size_t associationSize = wideIndex ? 2 : 1;
    const size_t idSize = ipmaVersion < 1 ? 2 : 4;
    const uint64_t entries = ReadBig(bytes, ipma->at + 12, 4);
    size_t p = ipma->at + 16;
    bool associated = false;
    for (uint64_t e = 0; e < entries && !associated; ++e) {
        const uint64_t item = ReadBig(bytes, p, idSize);
        p += idSize;
        const size_t count = uint8_t(bytes[p]);
        if (item == primary) {
            bytes[p] = char(count + 1);
            std::string association(associationSize, '\0');
            // The top bit marks the property essential: property 5 becomes 0x85, or 0x8005 in the
            // wide form.
            WriteBig(association, 0, associationSize,
                     (wideIndex ? 0x8000u : 0x80u) | unsigned(property));
            bytes.insert(p + 1 + count * associationSize, association);
            associated = true;
        }
        p += 1 + count * associationSize;
    }
    if (!associated) {
        return {};
    }

    // Width, height and the centre's offsets from the picture's centre, each a fraction n/1.
    std::string clap = Big32(40) + "clap";
    // For a 4-wide aperture at left 0 in an 8-wide picture the offset is 0 + 1 - 3 = -2. The
    // truncated halves cancel only if both widths are even or both odd; heights work likewise.
    for (int32_t value : {width, 1, height, 1, left + (width - 1) / 2 - (pictureWidth - 1) / 2, 1,
                          top + (height - 1) / 2 - (pictureHeight - 1) / 2, 1}) {
        clap += Big32(uint32_t(value));
    }
    // Inserted after the ipma edit because ipco comes first: the other order would have moved the
    // list before it was walked.
    bytes.insert(ipco->at + ipco->size, clap);
    const size_t grown = clap.size() + associationSize;
    // ipma lies after ipco, so it moved by the new property.
    Grow(bytes, Box{ipma->at + clap.size(), ipma->size}, associationSize);
    Grow(bytes, *ipco, clap.size());
    // iprp and meta enclose both insertions, so they grow by the sum, while ipco and ipma each
    // grow by their own part.
    Grow(bytes, *iprp, grown);
    Grow(bytes, *meta, grown);
    // Adding the full growth to the offsets relies on the picture data lying behind meta.
    return ShiftItemLocations(bytes, *iloc, grown) ? bytes : std::string();
}

}  // namespace imbrica::test
