// The translation unit the shared precompiled headers are attached to; it holds no code.
