/*
 * Builds one fixed crash report from protobuf-c structs that all live inside the fixture and point
 * at each other, and packs it behind the log header. The constructor fills every section and links
 * it into report. Tests then change fields or null out sections on a live fixture before calling
 * bytes(), which packs whatever the structs hold at that moment. Because the report points at the
 * fixture's own members, a fixture must be used where it was built: a copy would still point into
 * the original.
 */
#pragma once
// A small crash report built field by field with protobuf-c, for the decoder
// and formatter tests: one crashed thread with two frames and five
// registers, two images, an x86-64 machine.

#include <cstdint>
#include <string>
#include <vector>

#include "analytics/crash/CrashReport.pb-c.h"

namespace crashtest {

struct CrashReportFixture {
  Vxcrash__CrashReport report;
  Vxcrash__CrashReport__SystemInfo system;
  Vxcrash__CrashReport__ApplicationInfo app;
  Vxcrash__CrashReport__Signal signal;
  // Set up but not linked into signal. A test that needs Mach codes points signal.mach_exception
  // at it and fills codes from machCodes, whose storage lasts as long as the fixture.
  Vxcrash__CrashReport__Signal__MachException mach;
  std::vector<std::uint64_t> machCodes;
  Vxcrash__CrashReport__ProcessInfo process;
  Vxcrash__CrashReport__MachineInfo machine;
  Vxcrash__CrashReport__Processor processor, imageProcessor;
  Vxcrash__CrashReport__ReportInfo info;
  std::uint8_t uuid[16];
  Vxcrash__CrashReport__Thread thread;
  Vxcrash__CrashReport__Thread* threads[1];
  Vxcrash__CrashReport__Thread__StackFrame frames[2];
  Vxcrash__CrashReport__Thread__StackFrame* framePointers[2];
  Vxcrash__CrashReport__Symbol symbol;
  Vxcrash__CrashReport__Thread__RegisterValue registers[5];
  Vxcrash__CrashReport__Thread__RegisterValue* registerPointers[5];
  Vxcrash__CrashReport__BinaryImage images[2];
  Vxcrash__CrashReport__BinaryImage* imagePointers[2];
  // Two bytes, which the decoder shows as "00ab"; images[0] has no UUID.
  std::uint8_t imageUuid[2] = {0x00, 0xAB};

  CrashReportFixture() {
    vxcrash__crash_report__init(&report);
    vxcrash__crash_report__system_info__init(&system);
    // protobuf-c packs these optional fields only when their has_ flag is set.
    system.has_operating_system = 1;
    system.operating_system = VXCRASH__CRASH_REPORT__SYSTEM_INFO__OPERATING_SYSTEM__IPHONE_OS;
    system.os_version = const_cast<char*>("6.1.0");
    system.os_build = const_cast<char*>("10B141");
    system.architecture = VXCRASH__ARCHITECTURE__X86_64;
    system.timestamp = 1700000000;
    report.system_info = &system;
    vxcrash__crash_report__application_info__init(&app);
    app.identifier = const_cast<char*>("com.vexlo.app");
    app.version = const_cast<char*>("1.2");
    report.application_info = &app;
    vxcrash__crash_report__signal__init(&signal);
    signal.name = const_cast<char*>("SIGSEGV");
    signal.code = const_cast<char*>("SEGV_MAPERR");
    signal.address = 0x10;
    report.signal = &signal;
    vxcrash__crash_report__signal__mach_exception__init(&mach);
    vxcrash__crash_report__process_info__init(&process);
    process.process_name = const_cast<char*>("vexlo");
    process.process_id = 42;
    process.process_path = const_cast<char*>("/opt/vexlo/bin/vexlo");
    process.parent_process_name = const_cast<char*>("launcher");
    process.parent_process_id = 1;
    process.native = 1;
    process.has_start_time = 1;
    process.start_time = 1699999990;
    report.process_info = &process;
    vxcrash__crash_report__processor__init(&processor);
    processor.has_encoding = 1;
    processor.encoding = VXCRASH__CRASH_REPORT__PROCESSOR__TYPE_ENCODING__TYPE_ENCODING_MACH;
    processor.type = 0x1000007;
    processor.subtype = 3;
    // Copied after processor is filled, so the images get their own equal processor: a test can
    // change the images' type without touching machine.processor.
    imageProcessor = processor;
    vxcrash__crash_report__machine_info__init(&machine);
    machine.model = const_cast<char*>("x86_64");
    machine.processor = &processor;
    machine.processor_count = 4;
    machine.logical_processor_count = 8;
    report.machine_info = &machine;
    vxcrash__crash_report__report_info__init(&info);
    // i * 17 gives 0x00, 0x11, ... 0xFF, printed as 00112233-...-AABBCCDDEEFF.
    for (int i = 0; i < 16; ++i) uuid[i] = static_cast<std::uint8_t>(i * 17);
    info.has_uuid = 1;
    info.uuid = {16, uuid};
    report.report_info = &info;

    vxcrash__crash_report__symbol__init(&symbol);
    symbol.name = const_cast<char*>("_crashHere");
    symbol.start_address = 0x401000;
    for (int i = 0; i < 2; ++i) {
      vxcrash__crash_report__thread__stack_frame__init(&frames[i]);
      framePointers[i] = &frames[i];
    }
    // 0x401010 - 0x401000 = 16 past the symbol's start, printed as "crashHere + 16".
    frames[0].pc = 0x401010;
    frames[0].symbol = &symbol;
    // No symbol, so it is placed against libc's base: 0x7f0000001234 - 0x7f0000000000 = 0x1234,
    // printed as "+ 4660".
    frames[1].pc = 0x7f0000001234;
    const char* names[5] = {"rip", "rbp", "rsp", "rax", "rbx"};
    for (int i = 0; i < 5; ++i) {
      vxcrash__crash_report__thread__register_value__init(&registers[i]);
      registers[i].name = const_cast<char*>(names[i]);
      // rip gets 0x1000, rbp 0x2000, and so on up to rbx at 0x5000.
      registers[i].value = 0x1000u * (i + 1);
      registerPointers[i] = &registers[i];
    }
    vxcrash__crash_report__thread__init(&thread);
    thread.thread_number = 0;
    thread.crashed = 1;
    thread.n_frames = 2;
    thread.frames = framePointers;
    thread.n_registers = 5;
    thread.registers = registerPointers;
    threads[0] = &thread;
    report.n_threads = 1;
    report.threads = threads;

    for (int i = 0; i < 2; ++i) {
      vxcrash__crash_report__binary_image__init(&images[i]);
      imagePointers[i] = &images[i];
    }
    // Listed out of address order: the formatter sorts them.
    images[0].base_address = 0x7f0000000000;
    // 0x7f0000000000 + 0x10000 ends the range at 0x7f000000ffff.
    images[0].size = 0x10000;
    images[0].name = const_cast<char*>("/lib/libc.so.6");
    images[0].code_type = &imageProcessor;
    images[1].base_address = 0x400000;
    // Covers 0x400000 to 0x401fff, so 0x402000 lies outside it.
    images[1].size = 0x2000;
    images[1].name = const_cast<char*>("/opt/vexlo/bin/vexlo");
    images[1].has_uuid = 1;
    images[1].uuid = {2, imageUuid};
    images[1].code_type = &imageProcessor;
    report.n_binary_images = 2;
    report.binary_images = imagePointers;
  }

  std::string bytes() const {
    // Eight header bytes, the magic name and a version byte of 1, ahead of the packed message; the
    // error tests change either one to reach the header errors.
    std::string out("vxcrash\x01", 8);
    // Sized to the packed size first, so pack writes the whole message into the string's own
    // buffer.
    std::string body(vxcrash__crash_report__get_packed_size(&report), '\0');
    vxcrash__crash_report__pack(&report, reinterpret_cast<std::uint8_t*>(body.data()));
    return out + body;
  }
};

}  // namespace crashtest
