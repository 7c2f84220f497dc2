// The library's one global pointer map, built when the library is loaded: the Gexa-to-kernel
// conversion keeps there, under a source surface's key, the kernel surface it made for it.
#pragma once

class QkMapPtrToPtr;

// The blend map: 100 buckets, no kernel context. It lives until the library is unloaded;
// unloading releases its entries but never deletes the objects stored in it (the converter's
// clean-up does that).
QkMapPtrToPtr& ZvGetBlendMap();
