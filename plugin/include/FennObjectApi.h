// Export attributes of the classes whose headers the plug-in module shares with Fenn_Tools.
//
// FENN_OBJECT_API marks the classes: the module (FENN_OBJECT_BUILD) emits and exports their
// inline members, its users (FENN_OBJECT_USER, the test host) import them, and Fenn_Tools,
// which defines the rest of the classes, compiles them plainly (its own copies of the inline
// members, as any user of a header has).
// FENN_OBJECT_INLINE marks each of those inline members as well: the module exports them (the
// class's attribute alone makes MinGW-w64's g++ export a class's vtable and type but not its
// inline members).
// FENN_TOOLS_MEMBER marks the members that Fenn_Tools defines out of line: it exports them.
#pragma once

#if defined(_WIN32) && defined(FENN_OBJECT_BUILD)
#define FENN_OBJECT_API __declspec(dllexport)
#elif defined(_WIN32) && defined(FENN_OBJECT_USER)
#define FENN_OBJECT_API __declspec(dllimport)
#else
#define FENN_OBJECT_API
#endif

#if defined(_WIN32) && defined(FENN_OBJECT_BUILD)
#define FENN_OBJECT_INLINE __declspec(dllexport)
#else
#define FENN_OBJECT_INLINE
#endif

#if defined(_WIN32) && defined(FENN_TOOLS_BUILD)
#define FENN_TOOLS_MEMBER __declspec(dllexport)
#else
#define FENN_TOOLS_MEMBER
#endif
