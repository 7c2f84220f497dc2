// The export attribute of the kernel's selection classes. The host plug-in module compiles
// their inline members for its host and exports them (FENN_OBJECT_BUILD, Windows); its users
// import them from there. Everywhere else, the kernel and the translation library included,
// the classes are plain.
#pragma once

// QK_SELECTION_INLINE marks each inline member the module exports (the class's attribute alone
// makes MinGW-w64's g++ export a class's vtable and type but not its inline members).
#if defined(_WIN32) && defined(FENN_OBJECT_BUILD)
#define QK_SELECTION_INLINE __declspec(dllexport)
#else
#define QK_SELECTION_INLINE
#endif

#if defined(_WIN32) && defined(FENN_OBJECT_BUILD)
#define QK_SELECTION_API __declspec(dllexport)
#elif defined(_WIN32) && defined(FENN_OBJECT_USER)
#define QK_SELECTION_API __declspec(dllimport)
#else
#define QK_SELECTION_API
#endif
