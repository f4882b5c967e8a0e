# Placeholder until the platform layer lands.
add_library(kestrel_platform INTERFACE)
