// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The opaque-CDR sertype and serdata operations Cyclone calls. The type is
// keyless: every key comparison is equal and the key hash is zero.
#include "rclcpp/dds/opaque_sertype.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dds/ddsi/ddsi_serdata.h"
#include "dds/ddsi/ddsi_sertype.h"
#include "dds/ddsi/q_radmin.h"
#include "rclcpp/dds/sample_size_limits.hpp"

namespace rclcpp::dds
{

namespace
{

// Carries ready-made CDR through Cyclone without interpreting it. A write arrives as an
// OutgoingSample and is copied by serdata_from_sample; received data comes in through
// serdata_from_ser or serdata_from_ser_iov; both paths end in one padded byte vector that the
// other callbacks read. Two operation tables hand these functions to Cyclone, and
// create_opaque_sertype binds them to a type name and its size limit. Both structs begin with
// Cyclone's own struct and the callbacks cast between the two, so `base` has to stay the first
// member.
struct OpaqueSertype
{
  struct ddsi_sertype base;
  size_t max_received_size;
};

struct OpaqueSerdata
{
  struct ddsi_serdata base;
  // Empty for a key sample built from a key hash, for an untyped serdata and for a refused sample.
  std::vector<unsigned char> bytes;
  // The size of a received sample above its type's limit, whose bytes were not kept.
  size_t refused_size = 0;
};

OpaqueSerdata * new_serdata(const struct ddsi_sertype * type, enum ddsi_serdata_kind kind)
{
  auto * d = new OpaqueSerdata();
  ddsi_serdata_init(&d->base, type, kind);
  // One hash for all samples of a type, in step with serdata_eqkey: keys that compare equal must
  // also hash equal.
  d->base.hash = type->serdata_basehash;
  return d;
}

OpaqueSerdata * as_opaque(const struct ddsi_serdata * d)
{
  return reinterpret_cast<OpaqueSerdata *>(const_cast<struct ddsi_serdata *>(d));
}

// Cyclone may ask for the serialized size rounded up to 4: keep it padded.
void pad_to_4(std::vector<unsigned char> & bytes)
{
  // Rounds up to the next multiple of 4 with zero bytes: 5 gives (5 + 3) & ~3 = 8, while 8 stays
  // 8.
  bytes.resize((bytes.size() + 3) & ~size_t{3}, 0);
}

bool serdata_eqkey(const struct ddsi_serdata *, const struct ddsi_serdata *) { return true; }

uint32_t serdata_size(const struct ddsi_serdata * d)
{
  return static_cast<uint32_t>(as_opaque(d)->bytes.size());
}

void serdata_free(struct ddsi_serdata * d) { delete as_opaque(d); }

// A received sample above the limit is kept as its size only: the reader's
// history then holds a few bytes for it, and the endpoint reports it when taken.
// A key sample (a dispose) of that size is no more honest than a data one.
OpaqueSerdata * refused_serdata(
  const struct ddsi_sertype * type, enum ddsi_serdata_kind kind, size_t size)
{
  // A sample of exactly the limit is still accepted. The null return tells the caller to go on and
  // copy the bytes.
  if (size <= reinterpret_cast<const OpaqueSertype *>(type)->max_received_size) {
    return nullptr;
  }
  OpaqueSerdata * d = new_serdata(type, kind);
  d->refused_size = size;
  return d;
}

struct ddsi_serdata * serdata_from_ser(
  const struct ddsi_sertype * type, enum ddsi_serdata_kind kind, const struct nn_rdata * fragchain,
  size_t size)
{
  if (OpaqueSerdata * refused = refused_serdata(type, kind, size)) {
    return &refused->base;
  }
  OpaqueSerdata * d = new_serdata(type, kind);
  d->bytes.resize(size);
  uint32_t off = 0;
  // `off` counts the bytes copied so far, and fragments may overlap. If the first covers 0 to 100
  // and the next 80 to 180, the second copy skips 100 - 80 = 20 payload bytes, takes 80 and moves
  // `off` to 180. A fragment that ends at or before `off` adds nothing. The chain has to be in
  // order and without gaps, because `off - frag->min` is unsigned.
  for (const struct nn_rdata * frag = fragchain; frag != nullptr; frag = frag->nextfrag) {
    if (frag->maxp1 > off && frag->maxp1 <= size) {
      const unsigned char * payload = NN_RMSG_PAYLOADOFF(frag->rmsg, NN_RDATA_PAYLOAD_OFF(frag));
      std::memcpy(d->bytes.data() + off, payload + (off - frag->min), frag->maxp1 - off);
      off = frag->maxp1;
    }
  }
  // Drops the tail that no fragment filled, so that only copied bytes and the padding count as the
  // sample.
  d->bytes.resize(off);
  pad_to_4(d->bytes);
  return &d->base;
}

struct ddsi_serdata * serdata_from_ser_iov(
  const struct ddsi_sertype * type, enum ddsi_serdata_kind kind, ddsrt_msg_iovlen_t niov,
  const ddsrt_iovec_t * iov, size_t size)
{
  if (OpaqueSerdata * refused = refused_serdata(type, kind, size)) {
    return &refused->base;
  }
  OpaqueSerdata * d = new_serdata(type, kind);
  d->bytes.reserve(size);
  for (ddsrt_msg_iovlen_t i = 0; i < niov; ++i) {
    const auto * base = static_cast<const unsigned char *>(iov[i].iov_base);
    d->bytes.insert(d->bytes.end(), base, base + iov[i].iov_len);
  }
  pad_to_4(d->bytes);
  return &d->base;
}

struct ddsi_serdata * serdata_from_keyhash(
  const struct ddsi_sertype * type, const struct ddsi_keyhash *)
{
  // Without key fields the hash carries nothing to keep, so the result is a key sample with no
  // bytes.
  return &new_serdata(type, SDK_KEY)->base;
}

struct ddsi_serdata * serdata_from_sample(
  const struct ddsi_sertype * type, enum ddsi_serdata_kind kind, const void * sample)
{
  OpaqueSerdata * d = new_serdata(type, kind);
  // For a key sample `sample` is not read. Data is copied here, so the writer's buffer need not
  // outlive the call.
  if (kind == SDK_DATA) {
    const auto * s = static_cast<const OutgoingSample *>(sample);
    d->bytes.assign(s->data, s->data + s->size);
    pad_to_4(d->bytes);
  }
  return &d->base;
}

void serdata_to_ser(const struct ddsi_serdata * d, size_t off, size_t sz, void * buf)
{
  const auto & bytes = as_opaque(d)->bytes;
  // Past the end of the stored bytes the output is filled with zeros: with 8 bytes stored, `off` 4
  // and `sz` 8, 4 bytes are copied and 4 are zeroed.
  const size_t available = off < bytes.size() ? bytes.size() - off : 0;
  const size_t n = sz < available ? sz : available;
  std::memcpy(buf, bytes.data() + off, n);
  std::memset(static_cast<unsigned char *>(buf) + n, 0, sz - n);
}

struct ddsi_serdata * serdata_to_ser_ref(
  const struct ddsi_serdata * d, size_t off, size_t sz, ddsrt_iovec_t * ref)
{
  auto & bytes = as_opaque(d)->bytes;
  // Lends out the vector's own memory instead of a copy. The extra reference returned below keeps
  // it alive until serdata_to_ser_unref drops it, and the vector must not be resized in between.
  // The range has to lie within the padded bytes, as it is not clamped here.
  ref->iov_base = bytes.data() + off;
  ref->iov_len = static_cast<ddsrt_iov_len_t>(sz);
  return ddsi_serdata_ref(d);
}

void serdata_to_ser_unref(struct ddsi_serdata * d, const ddsrt_iovec_t *) { ddsi_serdata_unref(d); }

// Samples of this sertype are read with dds_takecdr; a typed take yields the
// bytes as an OutgoingSample view that stays valid while the serdata lives.
bool serdata_to_sample(const struct ddsi_serdata * d, void * sample, void **, void *)
{
  auto * s = static_cast<OutgoingSample *>(sample);
  s->data = as_opaque(d)->bytes.data();
  s->size = as_opaque(d)->bytes.size();
  return true;
}

struct ddsi_serdata * serdata_to_untyped(const struct ddsi_serdata * d)
{
  OpaqueSerdata * u = new_serdata(d->type, SDK_KEY);
  // Cleared only now, because new_serdata needs the type for its operations and hash.
  u->base.type = nullptr;
  return &u->base;
}

bool serdata_untyped_to_sample(
  const struct ddsi_sertype *, const struct ddsi_serdata *, void *, void **, void *)
{
  return true;
}

size_t serdata_print(
  const struct ddsi_sertype *, const struct ddsi_serdata * d, char * buf, size_t size)
{
  return static_cast<size_t>(
    std::snprintf(buf, size, "(%zu bytes of CDR)", as_opaque(d)->bytes.size()));
}

void serdata_get_keyhash(const struct ddsi_serdata *, struct ddsi_keyhash * buf, bool)
{
  std::memset(buf, 0, sizeof(*buf));
}

// The entries are positional: their order must follow the members of Cyclone's struct, which has
// two more when shared memory is built in.
const struct ddsi_serdata_ops opaque_serdata_ops = {
  serdata_eqkey,
  serdata_size,
  serdata_from_ser,
  serdata_from_ser_iov,
  serdata_from_keyhash,
  serdata_from_sample,
  serdata_to_ser,
  serdata_to_ser_ref,
  serdata_to_ser_unref,
  serdata_to_sample,
  serdata_to_untyped,
  serdata_untyped_to_sample,
  serdata_free,
  serdata_print,
  serdata_get_keyhash,
#ifdef DDS_HAS_SHM
  nullptr,
  nullptr,
#endif
};

void sertype_free(struct ddsi_sertype * tp)
{
  // Has to run before the delete, since it releases what the base holds inside this object.
  ddsi_sertype_fini(tp);
  delete reinterpret_cast<OpaqueSertype *>(tp);
}

void sertype_zero_samples(const struct ddsi_sertype *, void * samples, size_t count)
{
  std::memset(samples, 0, count * sizeof(OutgoingSample));
}

void sertype_realloc_samples(
  void ** ptrs, const struct ddsi_sertype *, void * old, size_t oldcount, size_t count)
{
  // All samples live in one block, which may move when it grows. That is why every pointer in
  // `ptrs` is set again below, not only the new ones.
  auto * grown = static_cast<OutgoingSample *>(std::realloc(old, count * sizeof(OutgoingSample)));
  if (grown == nullptr) {
    throw std::bad_alloc();
  }
  for (size_t i = oldcount; i < count; ++i) {
    grown[i] = OutgoingSample{nullptr, 0};
  }
  for (size_t i = 0; i < count; ++i) {
    ptrs[i] = &grown[i];
  }
}

void sertype_free_samples(const struct ddsi_sertype *, void ** ptrs, size_t count, dds_free_op_t op)
{
  // `ptrs[0]` is the start of the single block made by sertype_realloc_samples, so one free covers
  // all samples. The bytes they point to are views and are left alone.
  if (count > 0 && (op & DDS_FREE_ALL_BIT) != 0) {
    std::free(ptrs[0]);
  }
}

// The size limit follows from the type name alone, so two sertypes of the same name have nothing
// left to differ in.
bool sertype_equal(const struct ddsi_sertype *, const struct ddsi_sertype *) { return true; }

uint32_t sertype_hash(const struct ddsi_sertype * tp)
{
  // 32-bit FNV-1a over the type name; the multiplication wraps by design, and the cast keeps
  // characters above 127 from being sign-extended.
  uint32_t h = 2166136261u;
  for (const char * c = tp->type_name; *c != '\0'; ++c) {
    h = (h ^ static_cast<unsigned char>(*c)) * 16777619u;
  }
  return h;
}

size_t sertype_get_serialized_size(const struct ddsi_sertype *, const void * sample)
{
  return static_cast<const OutgoingSample *>(sample)->size;
}

bool sertype_serialize_into(
  const struct ddsi_sertype *, const void * sample, void * dst, size_t dst_size)
{
  const auto * s = static_cast<const OutgoingSample *>(sample);
  // Checked before copying, so `dst` is untouched when the sample does not fit.
  if (s->size > dst_size) {
    return false;
  }
  std::memcpy(dst, s->data, s->size);
  return true;
}

// Positional like the serdata table; a null entry is an operation this sertype does not provide.
const struct ddsi_sertype_ops opaque_sertype_ops = {
  ddsi_sertype_v0,
  nullptr,
  sertype_free,
  sertype_zero_samples,
  sertype_realloc_samples,
  sertype_free_samples,
  sertype_equal,
  sertype_hash,
  nullptr,
  nullptr,
  nullptr,
  nullptr,
  sertype_get_serialized_size,
  sertype_serialize_into,
};

}  // namespace

struct ddsi_sertype * create_opaque_sertype(const std::string & type_name)
{
  auto * st = new OpaqueSertype();
  ddsi_sertype_init_flags(
    &st->base, type_name.c_str(), &opaque_sertype_ops, &opaque_serdata_ops,
    DDSI_SERTYPE_FLAG_TOPICKIND_NO_KEY);
  st->base.allowed_data_representation = DDS_DATA_REPRESENTATION_FLAG_XCDR1;
  // Looked up once here, so that the receive path compares two numbers rather than type names.
  st->max_received_size = received_sample_size_limit(type_name);
  return &st->base;
}

// The reference points into the serdata, so the caller must hold that serdata while using it. Up
// to three padding bytes may follow the sample.
const std::vector<unsigned char> & opaque_serdata_bytes(const struct ddsi_serdata * serdata)
{
  return as_opaque(serdata)->bytes;
}

size_t opaque_serdata_refused_size(const struct ddsi_serdata * serdata)
{
  // A refused size is above the limit and so never 0, which leaves 0 free to mean "not refused".
  return as_opaque(serdata)->refused_size;
}

}  // namespace rclcpp::dds
