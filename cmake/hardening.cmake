# Debian's hardening flags (those dpkg-buildflags gives with hardening=+all, less what
# changes nothing here): fortified libc calls, a stack protector, PIE, and relocations
# made read-only at start (relro, bindnow). None of them touches a floating-point
# operation. The sanitizer and fuzz builds go without: they bring their own checks, and
# fortify hides faults from AddressSanitizer.
if(NOT BRIXO_SANITIZE AND NOT BRIXO_FUZZ)
  # Fortify needs the optimiser; a Debug build would only warn.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>
                      -fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
include(CheckPIESupported)
check_pie_supported()
