// SPDX-License-Identifier: GPL-3.0-or-later
// A clip's frames in the module: any frame as the command line's --frame gives it, an
// iterator that walks a clip forward decoding each picture once, the file's size and timing,
// and the frame steps --crop and --double.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "frame/Allocate.h"
#include "frame/ClipFrames.h"
#include "frame/FrameAt.h"
#include "frame/FrameSource.h"
#include "frame/LoadParameters.h"
#include "frame/LoadReasons.h"
#include "frame/MessageTexts.h"
#include "python/ArrayArgs.h"
#include "python/Functions.h"
#include "python/LoadedFiles.h"
#include "python/ModuleServices.h"
#include "python/Parameters.h"

namespace imbrica::python {

namespace {

// Blue-green-red rows to red-green-blue in place.
void SwapRedBlue(uint8_t* pixels, int64_t count) {
    // count is in pixels, not bytes. Swapping the outer bytes turns 10, 20, 30 into 30, 20, 10,
    // and a second pass would turn it back, so a buffer must go through exactly once.
    for (int64_t i = 0; i < count; ++i, pixels += 3) {
        std::swap(pixels[0], pixels[2]);
    }
}

// A frame block (rows and the conversion's spare bytes) as an (H, W, 3) RGB array that owns it.
py::array_t<uint8_t> RgbArray(std::unique_ptr<uint8_t[]> frame, int32_t width, int32_t height) {
    SwapRedBlue(frame.get(), int64_t(width) * height);
    return OwnedArray(std::move(frame), {py::ssize_t(height), py::ssize_t(width), py::ssize_t(3)});
}

// Loads frame 0 into source, raising what the load's failure stands for.
void LoadFirst(CFrameSource& source, ModuleServices& services, const std::string& path,
               int64_t index) {
    Status loaded;
    {
        py::gil_scoped_release unlocked;
        // Frame 0 takes the plain picture load; a later index goes through LoadFrameAt. The GIL is
        // released for this block only, since the code below raises Python errors and warnings.
        loaded = index == 0 ? source.LoadPicture(path) : LoadFrameAt(source, services, path, index);
    }
    // A frame the clip does not have is an index out of range, not a file failure.
    if (loaded.code == StatusCode::Refused && services.Messages().rfind("Frame ", 0) == 0) {
        // The message is what separates this refusal from others with the same code: it has to
        // begin with "Frame ", so rewording that text would turn the IndexError into a load
        // failure.
        throw py::index_error(services.Messages());
    }
    ThrowIfLoadFailed(loaded, services, path);
    // A damaged picture taken as it is: the warning names the damage.
    for (const std::string& warning : services.Warnings()) {
        // Nonzero means the program's filters turn the warning into an error, which Python has
        // then already set; it is passed on, and the file is not noted as loaded.
        if (PyErr_WarnEx(PyExc_RuntimeWarning, warning.c_str(), 1) != 0) {
            throw py::error_already_set();
        }
    }
    NoteLoadedFile(path);
}

int64_t FrameIndexArg(const py::handle& arg, const char* name) {
    const int64_t value = IntArg(arg, name);
    if (!kFrameIndex.limit.Holds(value)) {
        throw py::value_error(OutOfRangeText(name, kFrameIndex.limit, value));
    }
    return value;
}

// The load's keyword flags, stored_orientation and accept_damaged, on source.
void TakeLoadFlags(CFrameSource& source, const py::handle& storedOrientation,
                   const py::handle& acceptDamaged) {
    // Must come before the load, which is where the flags take effect; Load and Info both keep
    // that order.
    source.SetStoredOrientation(FlagArg(storedOrientation, "stored_orientation"));
    source.SetAcceptDamaged(FlagArg(acceptDamaged, "accept_damaged"));
}

py::array_t<uint8_t> Load(const py::handle& pathArg, const py::handle& frameArg,
                          const py::handle& storedOrientation, const py::handle& acceptDamaged) {
    const std::string path = PathArg(pathArg, "path");
    const int64_t frame = FrameIndexArg(frameArg, "frame");
    ModuleServices services;
    CFrameSource source(services);
    TakeLoadFlags(source, storedOrientation, acceptDamaged);
    LoadFirst(source, services, path, frame);
    // The array is made while the GIL is held; after that only its memory is written, and no
    // Python code has seen it yet, so the copy and the swap can run without the GIL.
    py::array_t<uint8_t> out(
        {py::ssize_t(source.Height()), py::ssize_t(source.Width()), py::ssize_t(3)});
    // Widened before multiplying: 40000 x 30000 pixels of 3 bytes are 3,600,000,000 bytes, more
    // than a 32-bit int holds.
    const size_t bytes = size_t(source.Width()) * size_t(source.Height()) * 3;
    {
        py::gil_scoped_release unlocked;
        std::memcpy(out.mutable_data(), source.Pixels(), bytes);
        SwapRedBlue(out.mutable_data(), int64_t(source.Width()) * source.Height());
    }
    return out;
}

// The frames start, start + step, ... below stop of a clip, decoded walking forward once. A
// thread of its own decodes ahead of the caller (a few pictures at most), so that decoding the
// next picture overlaps converting this one and whatever the caller does with it.
class FrameIterator {
public:
    FrameIterator(const std::string& path, int64_t start, std::optional<int64_t> stop, int64_t step,
                  bool storedOrientation, bool acceptDamaged)
        : m_strPath(path), m_nStop(stop ? *stop : kNoStop) {
        m_source.SetStoredOrientation(storedOrientation);
        m_source.SetAcceptDamaged(acceptDamaged);
        // Frame 0 is loaded whatever start is: its size applies to the whole iteration, and a file
        // that cannot be read fails in frames() itself rather than at the first next.
        LoadFirst(m_source, m_services, path, 0);
        m_nNext = start;
        m_nStep = step;
        if (m_source.IsStill()) {
            // A still has the one index 0, so start 0 gives one frame and start 5 ends at once, as
            // 5 >= 1. No clip is opened and no thread started; Next serves index 0 from m_source
            // and needs neither.
            m_nStop = std::min<int64_t>(m_nStop, 1);
            return;
        }
        m_pClip = std::make_unique<CClipFrames>();
        bool opened = false;
        {
            py::gil_scoped_release unlocked;
            opened = m_pClip->Open(path, m_source.Width(), m_source.Height(), storedOrientation);
        }
        if (!opened) {
            // Thrown before the thread exists: a constructor that throws does not run the
            // destructor, and a std::thread still joinable when destroyed ends the program.
            throw FileFailure(0, kCannotLoadFileText, path);
        }
        // Started last, since the thread uses this object's members at once. m_nStop and m_nStep
        // do not change from here on, so it reads them without the lock.
        m_decoder = std::thread([this, start] { DecodeAhead(start); });
    }

    ~FrameIterator() {
        {
            // Set under the lock, so the change cannot fall between the decoder's test of m_bQuit
            // and its going to sleep, where the wake-up would be lost.
            std::lock_guard lock(m_mutex);
            m_bQuit = true;
        }
        m_changed.notify_all();
        if (m_decoder.joinable()) {
            // The decoder may be in the middle of a picture and sees m_bQuit only once that is
            // decoded, so other Python threads are let run during the wait.
            py::gil_scoped_release unlocked;
            m_decoder.join();
        }
    }

    py::tuple Next() {
        if (m_nNext >= m_nStop) {
            throw py::stop_iteration();
        }
        const int64_t index = m_nNext;
        const int32_t width = m_source.Width();
        const int32_t height = m_source.Height();
        std::unique_ptr<uint8_t[]> frame = CFrameSource::AllocateFrame(width, height, m_services);
        bool converted = true;
        std::string damage;
        {
            py::gil_scoped_release unlocked;
            if (index == 0) {
                // Frame 0 exactly as the load gives it.
                std::memcpy(frame.get(), m_source.Pixels(), size_t(width) * size_t(height) * 3);
            } else {
                // Can wait for the decoder, hence without the GIL. Entries carry no index and are
                // matched by order: with start 0 and step 25 the queue gives 25, 50, 75, while 0
                // came from m_source.
                Decoded decoded = Take();
                damage = decoded.damage;
                if (!decoded.picture) {
                    converted = false;
                } else {
                    // Runs on the caller's thread while the decoder may be seeking in the same
                    // m_pClip, so ConvertPicture must keep clear of the decoding state. A false
                    // result is reported below, once the GIL is held.
                    converted = m_pClip->ConvertPicture(*decoded.picture, frame.get(), 0);
                }
                if (!decoded.picture && !decoded.noMemory) {
                    m_nNext = m_nStop;  // the clip ended before this frame
                    frame.reset();
                } else if (decoded.noMemory) {
                    frame.reset();
                }
            }
        }
        // A null frame alone does not tell the end of the clip from a lack of memory. The end has
        // set m_nNext to m_nStop; in the other case m_nNext is still below it, as the test at the
        // top made sure.
        if (!frame && m_nNext == m_nStop) {
            throw py::stop_iteration();
        }
        if (!frame) {
            throw OutOfMemory(kLowMemoryText);
        }
        if (!converted) {
            throw FileFailure(0, FrameBitsText(index), m_strPath);
        }
        // Moved on before the damage is looked at, so that an error raised there does not hold the
        // iterator at this index. The sum stops at kNoStop instead of overflowing: 100 with step
        // 25 gives 125, while kNoStop - 10 gives kNoStop, which ends the iteration.
        m_nNext = index > kNoStop - m_nStep ? kNoStop : index + m_nStep;
        // A later frame is damaged in its own right, taken on the same terms as frame 0; a
        // refused one can be passed over by asking for the next.
        if (!damage.empty()) {
            const std::string text = DamagedPictureText(m_strPath, damage);
            if (!m_source.AcceptDamaged()) {
                throw DamagedPicture(0, text, m_strPath);
            }
            if (PyErr_WarnEx(PyExc_RuntimeWarning, text.c_str(), 1) != 0) {
                throw py::error_already_set();
            }
        }
        return py::make_tuple(index, RgbArray(std::move(frame), width, height));
    }

private:
    static constexpr int64_t kNoStop = std::numeric_limits<int64_t>::max();
    // The decoder finishes a picture before it waits for room, so up to four can exist that the
    // caller has not taken: three queued and one in the thread's hands.
    static constexpr size_t kAhead = 3;  // pictures decoded and not yet taken, at most

    struct Decoded {
        FramePointer picture;  // null at the end of the clip (or without memory)
        bool noMemory = false;
        std::string damage;  // what the decoder reported of the picture, empty when sound
    };

    // The decoder's thread: each wanted picture after frame 0, turned upright, in turn.
    void DecodeAhead(int64_t index) {
        // Has to step as Next does, with the same saturation, because the queue pairs pictures
        // with indices by position alone.
        for (; index<m_nStop; index = index> kNoStop - m_nStep ? kNoStop : index + m_nStep) {
            // Next takes nothing from the queue for index 0, so queuing it here would shift the
            // later frames by one.
            if (index == 0) {
                continue;  // the load's own frame 0
            }
            Decoded decoded;
            // A failed seek leaves decoded empty, which Next reads as the end of the clip; a seek
            // that succeeds without an upright picture counts as a lack of memory.
            if (m_pClip->Seek(index)) {
                decoded.picture = m_pClip->UprightPicture();
                decoded.noMemory = !decoded.picture;
                decoded.damage = m_pClip->Damage();
            }
            // Worked out before decoded is moved into the queue. The empty entry is still queued,
            // as it is what wakes a waiting Take and tells it why no picture comes.
            const bool last = !decoded.picture;
            // Locked only now, so that decoding does not keep Take from emptying the queue.
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_bQuit || m_ahead.size() < kAhead; });
            if (m_bQuit) {
                return;
            }
            m_ahead.push_back(std::move(decoded));
            m_changed.notify_all();
            if (last) {
                return;
            }
        }
    }

    Decoded Take() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ahead.empty(); });
        Decoded decoded = std::move(m_ahead.front());
        m_ahead.pop_front();
        // Wakes a decoder that waits for room; the same condition variable also announces new
        // pictures.
        m_changed.notify_all();
        return decoded;
    }

    ModuleServices m_services;
    CFrameSource m_source{m_services};
    std::unique_ptr<CClipFrames> m_pClip;
    std::string m_strPath;
    int64_t m_nNext = 0;
    int64_t m_nStop;
    int64_t m_nStep = 1;
    std::thread m_decoder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Decoded> m_ahead;
    bool m_bQuit = false;
};

std::unique_ptr<FrameIterator> Frames(const py::handle& pathArg, const py::handle& startArg,
                                      const py::handle& stopArg, const py::handle& stepArg,
                                      const py::handle& storedOrientation,
                                      const py::handle& acceptDamaged) {
    const std::string path = PathArg(pathArg, "path");
    const int64_t start = FrameIndexArg(startArg, "start");
    std::optional<int64_t> stop;
    if (!stopArg.is_none()) {
        stop = FrameIndexArg(stopArg, "stop");
    }
    const int64_t step = IntArg(stepArg, kFrameStep.name);
    if (!kFrameStep.limit.Holds(step)) {
        throw py::value_error(OutOfRangeText(kFrameStep, step));
    }
    return std::make_unique<FrameIterator>(path, start, stop, step,
                                           FlagArg(storedOrientation, "stored_orientation"),
                                           FlagArg(acceptDamaged, "accept_damaged"));
}

py::dict Info(const py::handle& pathArg, const py::handle& countFramesArg,
              const py::handle& storedOrientation, const py::handle& acceptDamaged) {
    const std::string path = PathArg(pathArg, "path");
    const bool countFrames = FlagArg(countFramesArg, "count_frames");
    ModuleServices services;
    CFrameSource source(services);
    TakeLoadFlags(source, storedOrientation, acceptDamaged);
    LoadFirst(source, services, path, 0);
    py::dict info;
    info["width"] = source.Width();
    info["height"] = source.Height();
    info["still"] = source.IsStill();
    // A negative count stands for unknown and becomes None below, while 0 is shown as 0. Counting
    // replaces the stated number at the cost of decoding the clip; a still skips it.
    int64_t count = source.IsStill() ? 1 : source.StatedFrameCount();
    if (countFrames && !source.IsStill()) {
        py::gil_scoped_release unlocked;
        count = CountFrames(path);
    }
    info["frames"] = count >= 0 ? py::object(py::int_(count)) : py::object(py::none());
    const ClipTiming& timing = source.Timing();
    info["frame_rate"] =
        timing.frameRate > 0 ? py::object(py::float_(timing.frameRate)) : py::none();
    info["duration"] = timing.duration > 0 ? py::object(py::float_(timing.duration)) : py::none();
    return info;
}

// An RGB frame in a frame source, for the frame steps the command line takes.
void TakeFrame(const py::handle& frameArg, CFrameSource& source, ModuleServices& services) {
    const ByteArray frame = ByteArrayArg(frameArg, "frame");
    const ImageShape shape = ImageOrPlaneShape(frame, "frame");
    // ImageOrPlaneShape also lets an (H, W) plane through, with channels 1, and copying 3 bytes a
    // pixel from it would read past its end.
    if (shape.channels != 3) {
        throw py::type_error("frame must have shape (H, W, 3), an RGB image");
    }
    std::unique_ptr<uint8_t[]> pixels =
        CFrameSource::AllocateFrame(shape.width, shape.height, services);
    // One copy is enough because ByteArrayArg gives contiguous rows: a 640 x 480 frame is 921600
    // bytes. The source works on its own block, so the caller's array stays as it is.
    std::memcpy(pixels.get(), frame.data(), size_t(shape.Pixels()) * 3);
    source.ReplacePixels(std::move(pixels), shape.width, shape.height);
}

py::array_t<uint8_t> GiveFrame(const CFrameSource& source) {
    py::array_t<uint8_t> out(
        {py::ssize_t(source.Height()), py::ssize_t(source.Width()), py::ssize_t(3)});
    // Copied, since the source and its pixels go away when the calling function returns.
    std::memcpy(out.mutable_data(), source.Pixels(),
                size_t(source.Width()) * size_t(source.Height()) * 3);
    return out;
}

// Crop and "x 2" move whole pixels, so red-green-blue frames go through as they are.
// A corner of a crop: an integer the frame's 32-bit sizes can hold.
int32_t CornerArg(const py::handle& value, const char* name) {
    const int64_t corner = IntArg(value, name);
    // Tested before narrowing, which would turn 4294967297 into 1 and crop the wrong place.
    // Negative corners pass here; whether they lie in the frame is for Crop to say.
    if (corner < std::numeric_limits<int32_t>::min() ||
        corner > std::numeric_limits<int32_t>::max()) {
        throw py::value_error(std::string(name) + " is out of range, got " +
                              std::to_string(corner));
    }
    return int32_t(corner);
}

py::array_t<uint8_t> Crop(const py::handle& frameArg, const py::handle& leftArg,
                          const py::handle& topArg, const py::handle& rightArg,
                          const py::handle& bottomArg) {
    const int32_t left = CornerArg(leftArg, "left"), top = CornerArg(topArg, "top");
    const int32_t right = CornerArg(rightArg, "right"), bottom = CornerArg(bottomArg, "bottom");
    ModuleServices services;
    CFrameSource source(services);
    TakeFrame(frameArg, source, services);
    const FrameRect rect{left, top, right, bottom};
    Status cropped;
    {
        py::gil_scoped_release unlocked;
        cropped = source.Crop(rect);
    }
    // Only a rectangle that does not fit is a ValueError; whatever else fails is reported as a
    // lack of memory, with a standard text when the services hold no message.
    if (cropped.code == StatusCode::NotInFrame) {
        throw py::value_error("crop " + CropRefusalText(rect, source.Width(), source.Height()));
    }
    if (!cropped.Ok()) {
        throw OutOfMemory(services.Messages().empty() ? kLowMemoryText : services.Messages());
    }
    return GiveFrame(source);
}

py::array_t<uint8_t> Double(const py::handle& frameArg) {
    ModuleServices services;
    CFrameSource source(services);
    TakeFrame(frameArg, source, services);
    bool doubled = false;
    {
        py::gil_scoped_release unlocked;
        doubled = source.DoubleSize();
    }
    if (!doubled) {
        // The enlarged size cannot be represented, or does not fit memory.
        throw OutOfMemory(services.Messages().empty() ? kLowMemoryText : services.Messages());
    }
    return GiveFrame(source);
}

}  // namespace

void RegisterClipFunctions(py::module_& m) {
    using namespace pybind11::literals;
    m.def("load", &Load, "path"_a, "frame"_a = kFrameIndex.defaultValue,
          "stored_orientation"_a = false, "accept_damaged"_a = false,
          R"(Loads a picture of a media file as the window shows it.

frame: the picture's index in a clip (0-based, presentation order), as imbrica-cli's
--frame; a still has only frame 0. Returns an (H, W, 3) uint8 array, RGB, rows top first:
the picture upright as the file's orientation asks, or as stored with
stored_orientation=True; every frame of a clip has frame 0's size and turn. Raises
IndexError for a frame the file does not have, ValueError for one outside 0 to 2147483647
(imbrica-cli's range), OSError when no picture can be read, with the system's message and
the reason on its next line (FileNotFoundError, PermissionError and IsADirectoryError with
their errno and the file name), DamagedPictureError (an OSError) when the decoder reports
frame 0 damaged, and MemoryError when it does not fit in memory. With accept_damaged=True a damaged frame 0 is
taken as the decoder gave it, with a RuntimeWarning that names the damage; frames(), info()
take accept_damaged too.)");
    // No constructor is bound, so iterators come only from frames(). __iter__ returns the iterator
    // itself, so a second loop over it goes on where the first stopped.
    py::class_<FrameIterator>(m, "FrameIterator", "The frames of a clip, from imbrica.frames().")
        .def("__iter__", [](FrameIterator& it) -> FrameIterator& { return it; })
        .def("__next__", &FrameIterator::Next);
    m.def("frames", &Frames, "path"_a, "start"_a = kFrameIndex.defaultValue, "stop"_a = py::none(),
          "step"_a = kFrameStep.defaultValue, "stored_orientation"_a = false,
          "accept_damaged"_a = false,
          R"(The frames start, start + step, ... below stop (None: to the end) of a clip.

An iterator of (index, frame) pairs, each frame as load(path, frame=index) gives it. The
clip is decoded once, walking forward, as imbrica-cli batch --frames walks it; iteration
ends at the clip's last frame. A still gives only frame 0.

>>> for index, frame in imbrica.frames("clip.mp4", step=25):   # doctest: +SKIP
...     print(index, imbrica.measures(imbrica.attributes(frame)[2]))
)");
    m.def("info", &Info, "path"_a, "count_frames"_a = false, "stored_orientation"_a = false,
          "accept_damaged"_a = false,
          R"(The size and timing of a media file, as imbrica-cli info prints them.

Returns a dict: width and height of frame 0 (upright unless stored_orientation), still
(a single picture rather than a clip), frames (the count the container states; counted by
decoding the whole clip with count_frames=True; None when unknown; 1 for a still),
frame_rate (pictures a second) and duration (seconds), None where the container states
neither.)");
    m.def("crop", &Crop, "frame"_a, "left"_a, "top"_a, "right"_a, "bottom"_a,
          R"(Columns left..right-1 and rows top..bottom-1 of an RGB frame, as --crop L,T,R,B.

The corners may come in any order; ValueError when the rectangle is empty or does not lie
inside the frame.)");
    m.def("double", &Double, "frame"_a,
          R"(The 2 x 2 enlargement of an RGB frame by pixel replication, as --double.)");
}

}  // namespace imbrica::python
