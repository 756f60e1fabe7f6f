// The bodies the slide show runs as its loading task and music task
// (Slideshowloadtask and Slideshowmusictask, SlideshowLoop.h, unless a test
// puts others in their place).
#pragma once

struct Slideshowtaskrec;
struct Slideshowmusicrec;

namespace pv::slideshow {
using Ladetaskkoerper = void (*)(Slideshowtaskrec*);
using Musiktaskkoerper = void (*)(Slideshowmusicrec*);
// The bodies of the tasks of the next shows; nil gives back the loop's own.
void SetTaskBodies(Ladetaskkoerper laden, Musiktaskkoerper musik);
}  // namespace pv::slideshow
