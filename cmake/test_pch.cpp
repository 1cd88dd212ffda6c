// The translation unit the shared precompiled test headers are built with.
