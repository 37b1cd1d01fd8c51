# Placeholder until the font generator lands: no glyph sources.
set(CURVIEW_FONT_SOURCES "")
