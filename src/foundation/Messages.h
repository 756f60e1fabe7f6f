// Message strings: texts fetched by number from the application's string
// lists ('STR#' resources). Two numberings exist side by side: a list id with
// an item index (PVGetIndString), and a program string number n (Stringholen),
// which is item n of the five lists 10000 to 10004 of 300 items each.
//
// The 25 most used lists are served from tables in memory over the program's
// own lists: the messages, the error file names and the program strings are
// listed at the first ask for a text (at start-up), the others at the first
// ask for one of their texts; every other list is read from the resource
// chain at each call.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

inline constexpr SInt16 kStringcacheItems = 300;

// One cached list: the number of items held (the resource's count, capped at
// 300) and one slot per item, nil for an empty text or else the
// length-prefixed string in the program's own list or in a copy of the list's
// texts (one block per list).
struct Stringcacherec {
    SInt32 count;
    StringPtr item[kStringcacheItems];  // item[i - 1] is item i
};

// Builds all the cached lists as copies from the current resource chain and
// reads the system's decimal and list separators (the tests do, over lists of
// their own). A program that does not call it builds the lists as described
// above. A second call rebuilds them (the old copies are freed).
void Pvinitstringcaches();

// Item `index` of string list `listId`; empty for a missing list or index.
void PVGetIndString(Str255& s, SInt16 listId, SInt16 index);
// Program string n; empty when n is 0 or less or past the lists' ends.
void Stringholen(SInt16 n, Str255& s);
// The decimal separator and the list separator of number texts.
char Nachkommatrennzeichen();
char Listentrennzeichen();

namespace pv::messages {
// The list and item that program string n is fetched from.
struct ProgramStringPlace {
    SInt16 listId;
    SInt16 index;
};
ProgramStringPlace ProgramStringLocation(SInt16 n);
// The table behind a cached list id (nil for a list that is not cached or
// whose table could not be made).
const Stringcacherec* CachedList(SInt16 listId);

namespace detail {
// Builds the lists as the first ask at start-up does (the others are left to
// their first ask), for the tests.
void BuildStartCachesForTesting();
}  // namespace detail
}  // namespace pv::messages
