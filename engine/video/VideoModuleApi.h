#pragma once

// The boundary to the video module: the FFmpeg-facing decoder lives in a shared module of its own, opened on
// the first video, so a game that shows no video never maps FFmpeg and the libraries behind it. Plain C types
// only: the module links nothing of ours.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FIGURA_VIDEO_API_VERSION 1u
#define FIGURA_VIDEO_ENTRY "figura_video_module"

typedef struct FiguraVideo FiguraVideo;

typedef struct FiguraVideoLimits {
    int64_t probeBytes;
    int64_t analyzeMicroseconds;
    int maxWidth;
    int maxHeight;
    double maxDurationSeconds;
    int outMaxWidth;
    int outMaxHeight;
} FiguraVideoLimits;

typedef struct FiguraVideoInfo {
    int width; /* output size */
    int height;
    double frameSeconds;
    char codec[32];
} FiguraVideoInfo;

/* `why` (may be null) gets a reason on failure, cut to `whySize` bytes with its terminator. */
typedef struct FiguraVideoApi {
    uint32_t version; /* FIGURA_VIDEO_API_VERSION */
    /* A plain file; null on failure. */
    FiguraVideo* (*openFile)(const char* path, const FiguraVideoLimits* limits, FiguraVideoInfo* info, char* why,
                             size_t whySize);
    /* Bytes in memory, which must outlive the video. */
    FiguraVideo* (*openMemory)(const uint8_t* bytes, size_t size, const FiguraVideoLimits* limits,
                               FiguraVideoInfo* info, char* why, size_t whySize);
    /* The next frame as RGBA rows of the output size into `rgba` (width * height * 4 bytes): 1 with a frame,
       0 at the end of the stream, -1 on an error. */
    int (*next)(FiguraVideo* video, uint8_t* rgba, size_t rgbaSize, double* time, char* why, size_t whySize);
    /* Back to the first frame: 1, or 0 when the file cannot seek. */
    int (*rewind)(FiguraVideo* video);
    void (*close)(FiguraVideo* video);
} FiguraVideoApi;

typedef const FiguraVideoApi* (*FiguraVideoEntry)(void);

/* The module's one exported symbol. */
const FiguraVideoApi* figura_video_module(void);

#ifdef __cplusplus
}
#endif
