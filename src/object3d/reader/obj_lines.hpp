// What the lines of an OBJ file do: the kind of a piece of text, the corners
// of a face or polyline, the values of a cache entry. Shared by the reader
// that builds in file order and the one that builds segments on threads.
#pragma once

#include "object3d.h"
#include "object3d/object3d.hpp"
#include "object3d/reader/line_records.hpp"
#include "object3d/reader/line_scanner.hpp"
#include "object3d/reader/obj_scan.hpp"

#include <cstdint>
#include <cstring>

namespace glint {

enum class PieceKind {
    kNone, // a comment, an empty line or a keyword without effect
    kFace,
    kPosition,
    kTextureCoords,
    kNormal,
    kPolyline,
    kSmoothingGroup,
    kMaterialLibrary,
    kUseMaterial,
};

struct Piece {
    PieceKind kind;
    const char *argument; // the text after the keyword
};

// The kind of a piece of text as fgets would give it, and its argument.
inline Piece classify_piece(const char *piece)
{
    // The lines that make up nearly all of a model, keyword first on the
    // line, before the general word split. A byte is looked at only when
    // the one before it is not the terminator: a piece may be empty (a NUL
    // byte at a line's start) and nothing after it is text.
    const char first = piece[0];
    if (first == 'f' || first == 'v') {
        if (is_c_space(piece[1]))
            return {first == 'f' ? PieceKind::kFace : PieceKind::kPosition, piece + 1};
        if (first == 'v' && (piece[1] == 't' || piece[1] == 'n') && is_c_space(piece[2]))
            return {piece[1] == 't' ? PieceKind::kTextureCoords : PieceKind::kNormal, piece + 2};
    }
    const char *token;
    const char *argument = scan::scan_token(piece, &token);
    if (!argument)
        return {PieceKind::kNone, nullptr};
    const size_t length = static_cast<size_t>(argument - token);
    if (length == 1) {
        switch (token[0]) {
        case 'f':
            return {PieceKind::kFace, argument};
        case 'v':
            return {PieceKind::kPosition, argument};
        case 'l':
            return {PieceKind::kPolyline, argument};
        case 's':
            return {PieceKind::kSmoothingGroup, argument};
        default:
            return {PieceKind::kNone, argument};
        }
    }
    if (length == 2 && token[0] == 'v') {
        if (token[1] == 't')
            return {PieceKind::kTextureCoords, argument};
        if (token[1] == 'n')
            return {PieceKind::kNormal, argument};
        return {PieceKind::kNone, argument};
    }
    if (scan::is_keyword(token, argument, "mtllib"))
        return {PieceKind::kMaterialLibrary, argument};
    if (scan::is_keyword(token, argument, "usemtl"))
        return {PieceKind::kUseMaterial, argument};
    return {PieceKind::kNone, argument};
}

// The corners that `scan_corner` finds one after the other in `argument`,
// into `corners`; returns their count. Each takes at least one character of
// the piece, so room for a piece's length of corners holds them all.
inline int32_t scan_corners(const char *argument, int (*scan_corner)(const char *, scan::Corner *),
                            scan::Corner *corners)
{
    int32_t count = 0;
    for (const char *p = argument; int used = scan_corner(p, &corners[count]); p += used)
        ++count;
    return count;
}

// The triangles of the fan of a face of `corners` corners.
constexpr uint64_t fan_polygons(int32_t corners) { return corners > 2 ? static_cast<uint64_t>(corners - 2) : 0; }

// A cache entry from the values of its line's record, or from the text of a
// "v x y z", "vn x y z" or "vt u v" line: numbers the line does not give
// stay 0; further numbers (a w component) are ignored. No chain yet.
template <class Entry> [[gnu::always_inline]] inline void set_entry(Entry &entry, const uint32_t *values)
{
    memcpy(entry.v, values, sizeof entry.v);
    entry._ii = -1;
}

template <class Entry> inline void set_entry_from_text(Entry &entry, const char *argument)
{
    for (float &value : entry.v)
        value = 0.0f;
    scan::scan_floats(argument, entry.v, static_cast<int>(sizeof entry.v / sizeof(float)));
    entry._ii = -1;
}

// Calls the handler for each line of the records that changes the object,
// in order: position / texture_coords / normal (with the record's values or
// the piece's text), face (its corners), group (an "s" line's value),
// polyline and material (an "mtllib" or "usemtl" line). `corners`: room for
// the corners of a piece.
template <class Handler> void visit_piece(const char *text, scan::Corner *corners, Handler &handler)
{
    const Piece piece = classify_piece(text);
    switch (piece.kind) {
    case PieceKind::kFace:
        return handler.face(corners, scan_corners(piece.argument, scan::scan_face_corner, corners));
    case PieceKind::kPosition:
        return handler.position(nullptr, piece.argument);
    case PieceKind::kTextureCoords:
        return handler.texture_coords(nullptr, piece.argument);
    case PieceKind::kNormal:
        return handler.normal(nullptr, piece.argument);
    case PieceKind::kSmoothingGroup:
        return handler.group(scan::scan_atoi(piece.argument));
    case PieceKind::kPolyline:
        return handler.polyline();
    case PieceKind::kMaterialLibrary:
    case PieceKind::kUseMaterial:
        return handler.material(piece);
    case PieceKind::kNone:
        return;
    }
}

template <class Handler> void visit_lines(const LineRecords &records, scan::Corner *corners, Handler &handler)
{
    for (const uint32_t *w = records.begin(); w < records.end();) {
        const uint32_t header = *w++;
        switch (LineRecords::kind_of(header)) {
        case kPositionLine:
            handler.position(w, nullptr);
            break;
        case kTextureCoordsLine:
            handler.texture_coords(w, nullptr);
            break;
        case kNormalLine:
            handler.normal(w, nullptr);
            break;
        case kFaceLine:
            handler.face(reinterpret_cast<const scan::Corner *>(w),
                         static_cast<int32_t>(LineRecords::count_of(header)));
            break;
        case kPiece:
            visit_piece(reinterpret_cast<const char *>(w), corners, handler);
            break;
        }
        w += record_value_words(header);
    }
}

} // namespace glint
