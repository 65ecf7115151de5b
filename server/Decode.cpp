#include "Decode.h"

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "Lanes.h"

namespace tolvane_server {

namespace {

bool withinLimits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

// What libjpeg may hold for one picture: a baseline one needs a few rows; a progressive one
// holds 2 bytes per coefficient, which a phone photo's file weighs about a tenth of.
constexpr long kJpegBaseMemory = 4L * 1024 * 1024;
constexpr long kJpegMemoryPerByte = 64;
constexpr long kJpegMemoryCap = 96L * 1024 * 1024;

// How long one picture's decoding may take, checked as it goes.
std::atomic<int64_t> decodeTimeLimitMs{10'000};

using DecodeClock = std::chrono::steady_clock;

DecodeClock::time_point decodeDeadline() {
    return DecodeClock::now() + std::chrono::milliseconds(decodeTimeLimitMs.load());
}

uint32_t big32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Inflates a PNG's image data as its chunks come, through a small window: the rows are
// counted and their filter bytes checked, never held, so what the header declares costs no
// memory before the data proves it.
class RowCheck {
  public:
    RowCheck(size_t row, size_t expected, DecodeClock::time_point deadline)
        : row_(row), expected_(expected), deadline_(deadline) {}
    ~RowCheck() {
        if (started_) inflateEnd(&stream_);
    }
    RowCheck(const RowCheck&) = delete;
    RowCheck& operator=(const RowCheck&) = delete;

    bool feed(const unsigned char* data, size_t size) {
        if (!started_) {
            if (inflateInit(&stream_) != Z_OK) return false;
            started_ = true;
        }
        if (finished_) return size == 0;
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(size);
        while (stream_.avail_in > 0 && !finished_) {
            if (DecodeClock::now() >= deadline_) return false;
            stream_.next_out = window_;
            stream_.avail_out = sizeof window_;
            int result = inflate(&stream_, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) return false;
            size_t made = sizeof window_ - stream_.avail_out;
            if (made > expected_ - produced_) return false;
            // Each row starts with its filter: 0 to 4.
            size_t next = (produced_ + row_ - 1) / row_ * row_;
            for (; next < produced_ + made; next += row_) {
                if (window_[next - produced_] > 4) return false;
            }
            produced_ += made;
            finished_ = result == Z_STREAM_END;
            if (made == 0 && result == Z_OK && stream_.avail_in > 0) return false;
        }
        return true;
    }
    bool complete() const { return finished_ && produced_ == expected_; }

  private:
    z_stream stream_{};
    bool started_ = false, finished_ = false;
    size_t row_, expected_, produced_ = 0;
    DecodeClock::time_point deadline_;
    unsigned char window_[16384];
};

// Every chunk with its checksum, a sane header, image data that inflates to exactly the rows
// the header promises, each with a known filter, and nothing after the end.
ImageSize decodePng(const std::string& bytes) {
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t at = 8;
    int64_t width = 0, height = 0;
    std::unique_ptr<RowCheck> rows;
    bool end = false;
    while (!end) {
        if (at + 12 > bytes.size()) return {};
        uint32_t length = big32(data + at);
        if (length > bytes.size() - at - 12) return {};
        const unsigned char* type = data + at + 4;
        const unsigned char* body = data + at + 8;
        uint32_t crc = static_cast<uint32_t>(crc32(0, type, length + 4));
        if (crc != big32(body + length)) return {};
        std::string name(reinterpret_cast<const char*>(type), 4);
        if (!rows && name != "IHDR") return {};
        if (name == "IHDR") {
            if (rows || length != 13) return {};
            width = big32(body), height = big32(body + 4);
            int depth = body[8], colour = body[9];
            if (body[10] != 0 || body[11] != 0 || body[12] != 0) return {};  // no interlacing
            if (!withinLimits(width, height)) return {};
            int channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
            bool depthOk = depth == 8 || (depth == 16 && colour != 3) ||
                           ((colour == 0 || colour == 3) && depth < 8 && (depth == 1 || depth == 2 || depth == 4));
            if (channels == 0 || !depthOk) return {};
            size_t row = 1 + static_cast<size_t>((width * channels * depth + 7) / 8);
            if (static_cast<int64_t>(row - 1) * height > kMaxPictureBytes) return {};
            rows = std::make_unique<RowCheck>(row, row * static_cast<size_t>(height), decodeDeadline());
        } else if (name == "IDAT") {
            if (!rows->feed(body, length)) return {};
        } else if (name == "IEND") {
            end = true;
        }
        at += 12 + length;
    }
    if (at != bytes.size() || !rows->complete()) return {};
    return {static_cast<int>(width), static_cast<int>(height)};
}

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool damaged = false;
};

// A progressive picture may repeat a scan over the whole image as often as its bytes allow,
// each pass costing a walk over every coefficient: an encoder makes about ten, a few hundred
// bytes can make thousands. The monitor runs between the decoder's steps and stops a picture
// past the scan limit or past its time.
constexpr int kMaxJpegScans = 100;

struct JpegProgress {
    jpeg_progress_mgr base;
    DecodeClock::time_point deadline;
};

void watchJpegProgress(j_common_ptr common) {
    auto* progress = reinterpret_cast<JpegProgress*>(common->progress);
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > kMaxJpegScans || DecodeClock::now() >= progress->deadline) {
        common->err->error_exit(common);
    }
}

ImageSize decodeJpeg(const std::string& bytes) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegErrors*>(common->err)->jump, 1);
    };
    // A warning is damaged data (a cut-off file is filled with grey): not a picture we keep.
    errors.base.emit_message = [](j_common_ptr common, int level) {
        if (level < 0) reinterpret_cast<JpegErrors*>(common->err)->damaged = true;
    };
    errors.base.output_message = [](j_common_ptr) {};
    JpegProgress progress{};
    ImageSize size;
    std::vector<JSAMPLE> line;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        progress.base.progress_monitor = watchJpegProgress;
        progress.deadline = decodeDeadline();
        info.progress = &progress.base;
        // A progressive picture keeps all its coefficients while it is read; a header may
        // declare any size, so they may take only what the data could fill.
        info.mem->max_memory_to_use =
            std::min(kJpegMemoryCap, kJpegBaseMemory + kJpegMemoryPerByte * static_cast<long>(bytes.size()));
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned long>(bytes.size()));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && withinLimits(info.image_width, info.image_height)) {
            jpeg_start_decompress(&info);
            line.resize(static_cast<size_t>(info.output_width) * info.output_components);
            while (info.output_scanline < info.output_height && !errors.damaged) {
                JSAMPROW row = line.data();
                jpeg_read_scanlines(&info, &row, 1);
            }
            if (!errors.damaged) {
                jpeg_finish_decompress(&info);
                // Bytes after the picture's end would be stored and served as if they were it.
                if (!errors.damaged && info.src->bytes_in_buffer == 0)
                    size = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
            }
        }
    }
    jpeg_destroy_decompress(&info);
    return size;
}

std::mutex decodeWatcherMutex;
std::function<void()> decodeWatcher;

}  // namespace

void setDecodeTimeLimit(std::chrono::milliseconds limit) { decodeTimeLimitMs = limit.count(); }

void setDecodeWatcher(std::function<void()> watcher) {
    std::lock_guard lock(decodeWatcherMutex);
    decodeWatcher = std::move(watcher);
}

ImageSize decodePicture(const std::string& bytes) {
    std::function<void()> watcher;
    {
        std::lock_guard lock(decodeWatcherMutex);
        watcher = decodeWatcher;
    }
    if (watcher) watcher();
    if (bytes.size() >= 8 && bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) == 0) return decodePng(bytes);
    if (bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xff &&
        static_cast<unsigned char>(bytes[1]) == 0xd8) {
        return decodeJpeg(bytes);
    }
    return {};
}

}  // namespace tolvane_server

namespace tolvane_server {

ImageSize decodeUpload(const Upload& upload) {
    // Each picture of a request is a turn of its own in the pictures' lane.
    if (!upload.decoded || !*upload.decoded) FairLane::betweenPieces();
    if (!upload.decoded) return decodePicture(upload.content);
    if (!*upload.decoded) {
        ImageSize size = decodePicture(upload.content);
        *upload.decoded = std::pair{size.width, size.height};
    }
    return {(*upload.decoded)->first, (*upload.decoded)->second};
}

}  // namespace tolvane_server
