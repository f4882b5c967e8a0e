# Placeholder until the art generator lands: no bitmaps are embedded.
