# Warnings that every target of ours builds with, clean.
function(tf_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
    -Wformat=2 -Wmissing-declarations)
  if(TF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# With Ninja, moc's step is redone only when the headers it already knew of
# change; a source file added to the target later (a new subsystem folder)
# would be missed in an existing build tree. Depending on the generated
# AUTOGEN settings file makes moc look again whenever the target changes.
function(tf_autogen_follows_sources target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS
               ${binary_dir}/CMakeFiles/${target}_autogen.dir/AutogenInfo.json)
endfunction()
