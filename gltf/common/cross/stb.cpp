// stb's image reading and writing for the Windows and the browser's builds,
// as Debian's libstb has them.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
