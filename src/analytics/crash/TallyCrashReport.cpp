/*
 * Decodes a crash log made of an 8-byte header (a 7-byte tag and a version byte) followed by a
 * protobuf-c message. The message is unpacked and copied section by section into a
 * TallyCrashReport. Required sections and fields are checked as they are copied, and the first
 * missing one returns an error through invalid(). VX_TRY passes errors from the processor and
 * frame helpers back the same way. The Unpacked guard frees the protobuf-c message on every return
 * path, so the report keeps only its own copied strings and vectors.
 */
#include "analytics/crash/TallyCrashReport.h"

#include <cstring>

#include "analytics/crash/CrashReport.pb-c.h"
#include "analytics/crash/CrashReporterError.h"
#include "platform/core/Format.h"

namespace analytics::crash {

namespace {

using Report = Vxcrash__CrashReport;

// Every decoding failure shares one error code; only the text differs.
plat::Error invalid(const std::string& text) { return crashReporterError(kCrashReporterInvalidCrashReport, text); }

// Frees the unpacked message however decoding ends.
struct Unpacked {
  Report* message = nullptr;
  ~Unpacked() {
    if (message) protobuf_c_message_free_unpacked(&message->base, nullptr);
  }
};

// An enum field as the integer the file holds. protobuf-c stores any varint
// it reads into the field, so a damaged or hostile file may leave a value no
// enumerator has; loading that through the enum type is undefined in C++.
// The report keeps the integer, and the formatter names values it does not
// know as unknown.
template <typename Enum>
std::int32_t enumValue(const Enum& field) {
  static_assert(sizeof(Enum) == sizeof(std::int32_t), "protobuf-c enums are int-sized");
  std::int32_t value;
  std::memcpy(&value, &field, sizeof value);
  return value;
}

// A null C string becomes an empty optional, not an empty string.
std::optional<std::string> optionalString(const char* s) {
  return s ? std::optional<std::string>(s) : std::nullopt;
}

// A missing section is an error. A missing encoding reads as 0, which the processor record
// documents as unknown.
plat::Result<TallyCrashReportProcessorInfo> processorInfo(const Vxcrash__CrashReport__Processor* p) {
  if (!p) return invalid("Crash report is missing processor info section");
  return TallyCrashReportProcessorInfo{p->has_encoding ? enumValue(p->encoding) : 0, p->type,
                                       p->subtype};
}

// A frame's symbol is optional, but a symbol present without a name rejects the whole report. A
// missing end address becomes 0.
plat::Result<TallyCrashReportStackFrameInfo> frameInfo(const Vxcrash__CrashReport__Thread__StackFrame* f) {
  if (!f) return invalid("Crash report is missing stack frame information");
  TallyCrashReportStackFrameInfo info;
  info.instructionPointer = f->pc;
  if (f->symbol) {
    if (!f->symbol->name) return invalid("Crash report is missing symbol information");
    info.symbolInfo = TallyCrashReportSymbolInfo{f->symbol->name, f->symbol->start_address,
                                                 f->symbol->has_end_address ? f->symbol->end_address : 0};
  }
  return info;
}

// Two lower-case digits per byte, high nibble first: bytes 0xAB 0x01 give "ab01".
std::string hexLower(const std::uint8_t* bytes, std::size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(kDigits[bytes[i] >> 4]);
    s.push_back(kDigits[bytes[i] & 15]);
  }
  return s;
}

}  // namespace

plat::Result<std::unique_ptr<TallyCrashReport>> TallyCrashReport::withData(const std::string& data) {
  // Exactly 8 bytes is a header with no message, so it counts as truncated.
  if (data.size() <= 8) return invalid("Could not decode truncated crash log");
  if (std::memcmp(data.data(), "vxcrash", 7) != 0) return invalid("Could not decode invalid crash log header");
  const int version = static_cast<unsigned char>(data[7]);
  if (version != 1) return invalid(plat::format("Could not decode unsupported crash report version: %d", version));
  Unpacked u;
  // Unpacking starts after the header; a null allocator argument selects protobuf-c's default
  // allocator.
  u.message = vxcrash__crash_report__unpack(nullptr, data.size() - 8,
                                            reinterpret_cast<const std::uint8_t*>(data.data()) + 8);
  if (!u.message) return invalid("An unknown error occured decoding the crash report");
  const Report& m = *u.message;
  auto r = std::unique_ptr<TallyCrashReport>(new TallyCrashReport);

  if (m.report_info && m.report_info->has_uuid) {
    // A UUID of any other length rejects the report; an absent UUID leaves uuid_ empty.
    if (m.report_info->uuid.len != 16) return invalid("Report UUID value is not a standard 16 bytes");
    std::array<std::uint8_t, 16> id{};
    std::memcpy(id.data(), m.report_info->uuid.data, 16);
    r->uuid_ = id;
  }

  if (!m.system_info) return invalid("Crash report is missing System Information section");
  if (!m.system_info->os_version) return invalid("Crash report is missing System Information OS version field");
  // An absent operating system is stored as 3, which the formatter's osName prints as "Unknown
  // (3)".
  r->systemInfo_.operatingSystem = m.system_info->has_operating_system ? enumValue(m.system_info->operating_system) : 3;
  r->systemInfo_.operatingSystemVersion = m.system_info->os_version;
  r->systemInfo_.operatingSystemBuild = optionalString(m.system_info->os_build);
  r->systemInfo_.architecture = enumValue(m.system_info->architecture);
  // A zero timestamp is treated as absent.
  if (m.system_info->timestamp != 0) r->systemInfo_.timestamp = m.system_info->timestamp;

  if (m.machine_info) {
    TallyCrashReportMachineInfo mi;
    mi.modelName = optionalString(m.machine_info->model);
    // When the machine section exists, its processor section is required.
    auto p = VX_TRY(processorInfo(m.machine_info->processor));
    mi.processorInfo = p;
    mi.processorCount = m.machine_info->processor_count;
    mi.logicalProcessorCount = m.machine_info->logical_processor_count;
    r->machineInfo_ = mi;
  }

  if (!m.application_info) return invalid("Crash report is missing Application Information section");
  if (!m.application_info->identifier) return invalid("Crash report is missing Application Information app identifier field");
  if (!m.application_info->version) return invalid("Crash report is missing Application Information app version field");
  r->applicationInfo_ = {m.application_info->identifier, m.application_info->version};

  if (m.process_info) {
    const auto& p = *m.process_info;
    TallyCrashReportProcessInfo pi;
    pi.processName = optionalString(p.process_name);
    pi.processID = p.process_id;
    pi.processPath = optionalString(p.process_path);
    // Start time is copied only when the field was set, so 0 stays distinct from absent.
    if (p.has_start_time) pi.processStartTime = static_cast<std::int64_t>(p.start_time);
    pi.parentProcessName = optionalString(p.parent_process_name);
    pi.parentProcessID = p.parent_process_id;
    pi.native = p.native;
    r->processInfo_ = pi;
  }

  if (!m.signal) return invalid("Crash report is missing Signal Information section");
  if (!m.signal->name) return invalid("Crash report is missing signal name field");
  if (!m.signal->code) return invalid("Crash report is missing signal code field");
  r->signalInfo_ = {m.signal->name, m.signal->code, m.signal->address};
  if (m.signal->mach_exception) {
    // More than 255 codes rejects the report.
    if (m.signal->mach_exception->n_codes >= 256) return invalid("Crash report includes too many Mach Exception codes");
    TallyCrashReportMachExceptionInfo me;
    me.type = m.signal->mach_exception->type;
    me.codes.assign(m.signal->mach_exception->codes, m.signal->mach_exception->codes + m.signal->mach_exception->n_codes);
    r->machException_ = me;
  }

  // At least one thread is required, though a thread may have no frames or registers.
  if (m.n_threads == 0) return invalid("Crash report is missing thread state information");
  for (std::size_t i = 0; i < m.n_threads; ++i) {
    const auto* t = m.threads[i];
    TallyCrashReportThreadInfo ti;
    ti.threadNumber = static_cast<std::int32_t>(t->thread_number);
    ti.crashed = t->crashed;
    for (std::size_t k = 0; k < t->n_frames; ++k) {
      auto f = VX_TRY(frameInfo(t->frames[k]));
      ti.stackFrames.push_back(f);
    }
    for (std::size_t k = 0; k < t->n_registers; ++k) {
      if (!t->registers[k]->name) return invalid("Missing register name in register value");
      ti.registers.push_back({t->registers[k]->name, t->registers[k]->value});
    }
    r->threads_.push_back(std::move(ti));
  }

  // At least one binary image is required.
  if (m.n_binary_images == 0) return invalid("Crash report is missing binary image information");
  for (std::size_t i = 0; i < m.n_binary_images; ++i) {
    const auto* b = m.binary_images[i];
    if (!b->name) return invalid("Missing image name in image record");
    TallyCrashReportBinaryImageInfo bi;
    bi.imageBaseAddress = b->base_address;
    bi.imageSize = b->size;
    bi.imageName = b->name;
    // A present but empty UUID counts as absent. Otherwise the bytes become lower-case hex of
    // whatever length they have.
    if (b->has_uuid && b->uuid.len > 0) {
      bi.hasImageUUID = true;
      bi.imageUUID = hexLower(b->uuid.data, b->uuid.len);
    }
    if (b->code_type) {
      auto p = VX_TRY(processorInfo(b->code_type));
      bi.codeType = p;
    }
    r->images_.push_back(std::move(bi));
  }

  if (m.exception) {
    if (!m.exception->name) return invalid("Crash report is missing exception name field");
    if (!m.exception->reason) return invalid("Crash report is missing exception reason field");
    TallyCrashReportExceptionInfo ei;
    ei.exceptionName = m.exception->name;
    ei.exceptionReason = m.exception->reason;
    // An exception with no frames leaves stackFrames as an empty optional rather than an empty
    // vector.
    if (m.exception->n_frames > 0) {
      std::vector<TallyCrashReportStackFrameInfo> frames;
      for (std::size_t k = 0; k < m.exception->n_frames; ++k) {
        auto f = VX_TRY(frameInfo(m.exception->frames[k]));
        frames.push_back(f);
      }
      ei.stackFrames = std::move(frames);
    }
    r->exceptionInfo_ = std::move(ei);
  }
  return r;
}

// Returns the first image whose half-open range from base to base plus size holds the address.
// Comparing address minus base with size avoids overflowing base plus size. For example, base
// 0x1000 with size 0x200 matches 0x1000 through 0x11ff.
const TallyCrashReportBinaryImageInfo* TallyCrashReport::imageForAddress(std::uint64_t address) const {
  for (const auto& image : images_)
    if (image.imageBaseAddress <= address && address - image.imageBaseAddress < image.imageSize) return &image;
  return nullptr;
}

}  // namespace analytics::crash
