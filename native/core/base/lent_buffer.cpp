/*
 * Lends one buffer per thread; a thread-local flag marks it as out, so a nested loan uses the
 * object's own buffer.
 */
#include "core/base/lent_buffer.hpp"

namespace velmora::core {
namespace {

struct ThreadBuffer {
    Bytes bytes;
    bool lent = false;
};

thread_local ThreadBuffer thread_buffer;

}  // namespace

LentBuffer::LentBuffer() : bytes_(&own_), borrowed_(!thread_buffer.lent) {
    if (!borrowed_) return;
    thread_buffer.lent = true;
    bytes_ = &thread_buffer.bytes;
    bytes_->clear();
}

LentBuffer::~LentBuffer() {
    if (!borrowed_) return;
    // Swapping with an empty vector frees the memory, which clear would keep.
    if (bytes_->capacity() > kept_capacity) Bytes().swap(*bytes_);
    thread_buffer.lent = false;
}

}  // namespace velmora::core
