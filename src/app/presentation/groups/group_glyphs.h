/*
 * Gives the group widgets one shared name per icon, so a button and a menu entry for the same
 * thing draw the same picture, as GroupGlyphs::settings does for the settings button and its
 * "Group settings" entry.
 */
#pragma once

// The glyphs of the group widgets (code points of the kit's icon font).

#include "app/ui/mv_tokens.h"

namespace zidurez::GroupGlyphs {
// The values lie in Unicode's private use area (U+E000 to U+F8FF), which has no standard
// characters, so they show the right picture only in the icon font. Being inline, each constant
// stays one object however many sources include it.
inline constexpr MvGlyph settings{0xE154};
inline constexpr MvGlyph appSettings{0xE245};
inline constexpr MvGlyph share{0xE156};
inline constexpr MvGlyph notes{0xE117};
inline constexpr MvGlyph edit{0xE1F9};
inline constexpr MvGlyph description{0xE185};
inline constexpr MvGlyph color{0xE1DD};
inline constexpr MvGlyph focus{0xE29E};
inline constexpr MvGlyph flow{0xE425};
inline constexpr MvGlyph performance{0xE2A3};
inline constexpr MvGlyph due{0xE063};
inline constexpr MvGlyph clearDue{0xE2BE};
inline constexpr MvGlyph duplicate{0xE09E};
inline constexpr MvGlyph ai{0xE412};
inline constexpr MvGlyph complete{0xE38E};
inline constexpr MvGlyph clear{0xE28F};
inline constexpr MvGlyph archive{0xE041};
inline constexpr MvGlyph unarchive{0xE2CC};
inline constexpr MvGlyph remove{0xE18D};
inline constexpr MvGlyph completed{0xE226};
inline constexpr MvGlyph paused{0xE07F};
inline constexpr MvGlyph cancelled{0xE084};
inline constexpr MvGlyph postponed{0xE087};
inline constexpr MvGlyph invitations{0xE0F7};
inline constexpr MvGlyph search{0xE151};
inline constexpr MvGlyph list{0xE106};
inline constexpr MvGlyph cards{0xE0FF};
inline constexpr MvGlyph document{0xE0CC};
inline constexpr MvGlyph star{0xE176};
inline constexpr MvGlyph expand{0xE06D};
inline constexpr MvGlyph retry{0xE145};
inline constexpr MvGlyph more{0xE0B6};
} // namespace zidurez::GroupGlyphs
