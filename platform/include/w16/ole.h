// OLE 1.0: compound documents between programs. The client library OLECLI (in a
// container's process) and the server library OLESVR (in a server's) are libraries of the
// layer, each with its export table; here are the types, values and method tables they
// share with the programs that call them.
//
// The two libraries speak a message protocol of the layer's own over the per-user session
// socket, and every global block OLE hands between them (Native, ObjectLink, OwnerLink,
// metafile pictures) is copied: the receiver gets a new block of its own.
//
// Object streams. OleSaveToStream writes, and OleLoadFromStream reads, one object as a
// record of this layout (little-endian; every length is 32 bits):
//
//   u32  version              kOleStreamVersion
//   u32  length               bytes of the record after this field (at most kOleStreamCap)
//   u32  object type          OT_LINK, OT_EMBEDDED or OT_STATIC
//   u32 n, n bytes            class name
//   u32 n, n bytes            document name (a link's file; empty when embedded)
//   u32 n, n bytes            item name
//   u32 n, n bytes            Native data (may be empty)
//   u32  render option        olerender_none, _draw or _format
//   u32  render format        a standard clipboard format, or 0 when named below
//   u32 n, n bytes            the render format's name (a registered format; else empty)
//   u32  picture flag         1 when a presentation picture follows, else 0
//   [ i32 mapping mode, i32 x extent, i32 y extent, u32 n, n bytes of metafile bits ]
//
// A name holds no NUL and is at most kOleMaxName bytes. OleLoadFromStream answers
// OLE_ERROR_STREAM to another version, a length beyond its cap or beyond the stream, or a
// record whose fields do not use it up exactly.
#pragma once

#include <w16/wintypes.h>

#define kOleStreamVersion 0x00014F4CUL
#define kOleStreamCap (64UL * 1024 * 1024)
#define kOleMaxName 1024

typedef uint32_t LHSERVER;
typedef uint32_t LHSERVERDOC;
typedef uint32_t LHCLIENTDOC;
typedef LHSERVER* LPLHSERVER;
typedef LHSERVERDOC* LPLHSERVERDOC;
typedef LHCLIENTDOC* LPLHCLIENTDOC;
typedef UINT OLECLIPFORMAT;
typedef const char* OLE_LPCSTR;

// Statuses (those of OLE 1.0).
typedef int16_t OLESTATUS;
#define OLE_OK 0
#define OLE_WAIT_FOR_RELEASE 1
#define OLE_BUSY 2
#define OLE_ERROR_MEMORY 4
#define OLE_ERROR_STREAM 5
#define OLE_ERROR_BLANK 7
#define OLE_ERROR_CLIPBOARD 11
#define OLE_ERROR_FORMAT 12
#define OLE_ERROR_OBJECT 13
#define OLE_ERROR_OPTION 14
#define OLE_ERROR_PROTOCOL 15
#define OLE_ERROR_HANDLE 18
#define OLE_ERROR_GENERIC 19
#define OLE_ERROR_CLASS 20
#define OLE_ERROR_NOT_LINK 24
#define OLE_ERROR_NOT_EMPTY 25
#define OLE_ERROR_TEMPLATE 30
#define OLE_ERROR_OPEN 33
#define OLE_ERROR_NOT_OPEN 34
#define OLE_ERROR_LAUNCH 35
#define OLE_ERROR_COMM 36
#define OLE_ERROR_COMMAND 38
#define OLE_ERROR_VERB 40

// Notifications given to a client's CallBack.
typedef int16_t OLE_NOTIFICATION;
#define OLE_CHANGED 0
#define OLE_SAVED 1
#define OLE_CLOSED 2
#define OLE_RENAMED 3
#define OLE_QUERY_PAINT 4
#define OLE_RELEASE 5
#define OLE_QUERY_RETRY 6

// Render options.
typedef int16_t OLEOPT_RENDER;
#define olerender_none 0
#define olerender_draw 1
#define olerender_format 2

// Object types (OleQueryType).
#define OT_LINK 1L
#define OT_EMBEDDED 2L
#define OT_STATIC 3L

// OleRegisterServer's use argument.
typedef int16_t OLE_SERVER_USE;
#define OLE_SERVER_SINGLE 0
#define OLE_SERVER_MULTI 1

typedef struct _OLEOBJECT OLEOBJECT, *LPOLEOBJECT;
typedef struct _OLECLIENT OLECLIENT, *LPOLECLIENT;
typedef struct _OLESTREAM OLESTREAM, *LPOLESTREAM;
typedef struct _OLESERVER OLESERVER, *LPOLESERVER;
typedef struct _OLESERVERDOC OLESERVERDOC, *LPOLESERVERDOC;
typedef struct tagLOGPALETTE* LPLOGPALETTE_OLE;

// The object methods, in OLE 1.0's order: a server fills the first ten; OLECLI's objects
// have all 39, and an object handler may replace any of them (Draw 17, QueryBounds 29).
typedef struct _OLEOBJECTVTBL {
  void* (*QueryProtocol)(LPOLEOBJECT, OLE_LPCSTR protocol);               // 0
  OLESTATUS (*Release)(LPOLEOBJECT);                                      // 1
  OLESTATUS (*Show)(LPOLEOBJECT, BOOL take_focus);                        // 2
  OLESTATUS (*DoVerb)(LPOLEOBJECT, UINT verb, BOOL show, BOOL take_focus);  // 3
  OLESTATUS (*GetData)(LPOLEOBJECT, OLECLIPFORMAT, HANDLE*);              // 4
  OLESTATUS (*SetData)(LPOLEOBJECT, OLECLIPFORMAT, HANDLE);               // 5
  OLESTATUS (*SetTargetDevice)(LPOLEOBJECT, HANDLE);                      // 6
  OLESTATUS (*SetBounds)(LPOLEOBJECT, const RECT*);                       // 7
  OLECLIPFORMAT (*EnumFormats)(LPOLEOBJECT, OLECLIPFORMAT);               // 8
  OLESTATUS (*SetColorScheme)(LPOLEOBJECT, LPLOGPALETTE_OLE);             // 9
  OLESTATUS (*Delete)(LPOLEOBJECT);                                       // 10
  OLESTATUS (*SetHostNames)(LPOLEOBJECT, OLE_LPCSTR client, OLE_LPCSTR document);  // 11
  OLESTATUS (*SaveToStream)(LPOLEOBJECT, LPOLESTREAM);                    // 12
  OLESTATUS (*Clone)(LPOLEOBJECT, LPOLECLIENT, LHCLIENTDOC, OLE_LPCSTR, LPOLEOBJECT*);  // 13
  OLESTATUS (*CopyFromLink)(LPOLEOBJECT, LPOLECLIENT, LHCLIENTDOC, OLE_LPCSTR, LPOLEOBJECT*);  // 14
  OLESTATUS (*Equal)(LPOLEOBJECT, LPOLEOBJECT);                           // 15
  OLESTATUS (*CopyToClipboard)(LPOLEOBJECT);                              // 16
  OLESTATUS (*Draw)(LPOLEOBJECT, HDC, const RECT* bounds, const RECT* window_bounds, HDC format);  // 17
  OLESTATUS (*Activate)(LPOLEOBJECT, UINT verb, BOOL show, BOOL take_focus, HWND, const RECT*);  // 18
  OLESTATUS (*Execute)(LPOLEOBJECT, HANDLE, UINT);                        // 19
  OLESTATUS (*Close)(LPOLEOBJECT);                                        // 20
  OLESTATUS (*Update)(LPOLEOBJECT);                                       // 21
  OLESTATUS (*Reconnect)(LPOLEOBJECT);                                    // 22
  OLESTATUS (*ObjectConvert)(LPOLEOBJECT, OLE_LPCSTR, LPOLECLIENT, LHCLIENTDOC, OLE_LPCSTR, LPOLEOBJECT*);  // 23
  OLESTATUS (*GetLinkUpdateOptions)(LPOLEOBJECT, int16_t*);               // 24
  OLESTATUS (*SetLinkUpdateOptions)(LPOLEOBJECT, int16_t);                // 25
  OLESTATUS (*Rename)(LPOLEOBJECT, OLE_LPCSTR);                           // 26
  OLESTATUS (*QueryName)(LPOLEOBJECT, LPSTR, UINT*);                      // 27
  OLESTATUS (*QueryType)(LPOLEOBJECT, LONG*);                             // 28
  OLESTATUS (*QueryBounds)(LPOLEOBJECT, RECT*);                           // 29
  OLESTATUS (*QuerySize)(LPOLEOBJECT, DWORD*);                            // 30
  OLESTATUS (*QueryOpen)(LPOLEOBJECT);                                    // 31
  OLESTATUS (*QueryOutOfDate)(LPOLEOBJECT);                               // 32
  OLESTATUS (*QueryReleaseStatus)(LPOLEOBJECT);                           // 33
  OLESTATUS (*QueryReleaseError)(LPOLEOBJECT);                            // 34
  int16_t (*QueryReleaseMethod)(LPOLEOBJECT);                             // 35
  OLESTATUS (*RequestData)(LPOLEOBJECT, OLECLIPFORMAT);                   // 36
  OLESTATUS (*ObjectLong)(LPOLEOBJECT, UINT, LONG*);                      // 37
  OLESTATUS (*ChangeData)(LPOLEOBJECT, HANDLE, LPOLECLIENT, BOOL);        // 38
} OLEOBJECTVTBL, *LPOLEOBJECTVTBL;

#define OLE_OBJECT_METHODS 39
#define OLE_SERVER_OBJECT_METHODS 10

struct _OLEOBJECT {
  LPOLEOBJECTVTBL lpvtbl;
};

typedef struct _OLECLIENTVTBL {
  int (*CallBack)(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT);
} OLECLIENTVTBL, *LPOLECLIENTVTBL;

struct _OLECLIENT {
  LPOLECLIENTVTBL lpvtbl;
};

// A container's stream: Get and Put answer the bytes moved (fewer: the stream failed).
typedef struct _OLESTREAMVTBL {
  DWORD (*Get)(LPOLESTREAM, void*, DWORD);
  DWORD (*Put)(LPOLESTREAM, const void*, DWORD);
} OLESTREAMVTBL, *LPOLESTREAMVTBL;

struct _OLESTREAM {
  LPOLESTREAMVTBL lpstbl;
};

typedef struct _OLESERVERVTBL {
  OLESTATUS (*Open)(LPOLESERVER, LHSERVERDOC, OLE_LPCSTR document, LPOLESERVERDOC*);
  OLESTATUS (*Create)(LPOLESERVER, LHSERVERDOC, OLE_LPCSTR class_name, OLE_LPCSTR document,
                      LPOLESERVERDOC*);
  OLESTATUS (*CreateFromTemplate)(LPOLESERVER, LHSERVERDOC, OLE_LPCSTR class_name,
                                  OLE_LPCSTR document, OLE_LPCSTR template_name, LPOLESERVERDOC*);
  OLESTATUS (*Edit)(LPOLESERVER, LHSERVERDOC, OLE_LPCSTR class_name, OLE_LPCSTR document,
                    LPOLESERVERDOC*);
  OLESTATUS (*Exit)(LPOLESERVER);
  OLESTATUS (*Release)(LPOLESERVER);
  OLESTATUS (*Execute)(LPOLESERVER, HANDLE);
} OLESERVERVTBL, *LPOLESERVERVTBL;

struct _OLESERVER {
  LPOLESERVERVTBL lpvtbl;
};

typedef struct _OLESERVERDOCVTBL {
  OLESTATUS (*Save)(LPOLESERVERDOC);
  OLESTATUS (*Close)(LPOLESERVERDOC);
  OLESTATUS (*SetHostNames)(LPOLESERVERDOC, OLE_LPCSTR client, OLE_LPCSTR document);
  OLESTATUS (*SetDocDimensions)(LPOLESERVERDOC, const RECT*);
  OLESTATUS (*GetObject)(LPOLESERVERDOC, OLE_LPCSTR item, LPOLEOBJECT*, LPOLECLIENT);
  OLESTATUS (*Release)(LPOLESERVERDOC);
  OLESTATUS (*SetColorScheme)(LPOLESERVERDOC, LPLOGPALETTE_OLE);
  OLESTATUS (*Execute)(LPOLESERVERDOC, HANDLE);
} OLESERVERDOCVTBL, *LPOLESERVERDOCVTBL;

struct _OLESERVERDOC {
  LPOLESERVERDOCVTBL lpvtbl;
};

#ifdef __cplusplus
static_assert(sizeof(OLEOBJECTVTBL) == OLE_OBJECT_METHODS * sizeof(void*));
static_assert(sizeof(OLESERVERVTBL) == 7 * sizeof(void*));
static_assert(sizeof(OLESERVERDOCVTBL) == 8 * sizeof(void*));
#endif

// OLESVR.
W16API OLESTATUS OleRegisterServer(OLE_LPCSTR class_name, LPOLESERVER, LHSERVER*, HINSTANCE,
                                   OLE_SERVER_USE);
W16API OLESTATUS OleRevokeServer(LHSERVER);
W16API OLESTATUS OleRegisterServerDoc(LHSERVER, OLE_LPCSTR document, LPOLESERVERDOC,
                                      LHSERVERDOC*);
W16API OLESTATUS OleRevokeServerDoc(LHSERVERDOC);
W16API OLESTATUS OleRenameServerDoc(LHSERVERDOC, OLE_LPCSTR document);
W16API OLESTATUS OleSavedServerDoc(LHSERVERDOC);

// OLECLI.
W16API OLESTATUS OleRegisterClientDoc(OLE_LPCSTR class_name, OLE_LPCSTR document, LONG reserved,
                                      LHCLIENTDOC*);
W16API OLESTATUS OleRevokeClientDoc(LHCLIENTDOC);
W16API OLESTATUS OleCreate(OLE_LPCSTR protocol, LPOLECLIENT, OLE_LPCSTR class_name, LHCLIENTDOC,
                           OLE_LPCSTR object_name, LPOLEOBJECT*, OLEOPT_RENDER, OLECLIPFORMAT);
W16API OLESTATUS OleCreateFromTemplate(OLE_LPCSTR protocol, LPOLECLIENT, OLE_LPCSTR template_name,
                                       LHCLIENTDOC, OLE_LPCSTR object_name, LPOLEOBJECT*,
                                       OLEOPT_RENDER, OLECLIPFORMAT);
W16API OLESTATUS OleCreateFromClip(OLE_LPCSTR protocol, LPOLECLIENT, LHCLIENTDOC,
                                   OLE_LPCSTR object_name, LPOLEOBJECT*, OLEOPT_RENDER,
                                   OLECLIPFORMAT);
W16API OLESTATUS OleCreateLinkFromClip(OLE_LPCSTR protocol, LPOLECLIENT, LHCLIENTDOC,
                                       OLE_LPCSTR object_name, LPOLEOBJECT*, OLEOPT_RENDER,
                                       OLECLIPFORMAT);
W16API OLESTATUS OleCreateFromFile(OLE_LPCSTR protocol, LPOLECLIENT, OLE_LPCSTR class_name,
                                   OLE_LPCSTR file, LHCLIENTDOC, OLE_LPCSTR object_name,
                                   LPOLEOBJECT*, OLEOPT_RENDER, OLECLIPFORMAT);
W16API OLESTATUS OleCreateLinkFromFile(OLE_LPCSTR protocol, LPOLECLIENT, OLE_LPCSTR class_name,
                                       OLE_LPCSTR file, OLE_LPCSTR item, LHCLIENTDOC,
                                       OLE_LPCSTR object_name, LPOLEOBJECT*, OLEOPT_RENDER,
                                       OLECLIPFORMAT);
W16API OLESTATUS OleQueryCreateFromClip(OLE_LPCSTR protocol, OLEOPT_RENDER, OLECLIPFORMAT);
W16API OLESTATUS OleQueryLinkFromClip(OLE_LPCSTR protocol, OLEOPT_RENDER, OLECLIPFORMAT);
W16API OLESTATUS OleLoadFromStream(LPOLESTREAM, OLE_LPCSTR protocol, LPOLECLIENT, LHCLIENTDOC,
                                   OLE_LPCSTR object_name, LPOLEOBJECT*);
W16API OLESTATUS OleSaveToStream(LPOLEOBJECT, LPOLESTREAM);
W16API OLESTATUS OleDraw(LPOLEOBJECT, HDC, const RECT* bounds, const RECT* window_bounds,
                         HDC format);
W16API OLESTATUS OleQueryBounds(LPOLEOBJECT, RECT*);
W16API OLESTATUS OleActivate(LPOLEOBJECT, UINT verb, BOOL show, BOOL take_focus, HWND,
                             const RECT*);
W16API OLESTATUS OleClose(LPOLEOBJECT);
W16API OLESTATUS OleDelete(LPOLEOBJECT);
W16API OLESTATUS OleRelease(LPOLEOBJECT);
W16API OLESTATUS OleSetHostNames(LPOLEOBJECT, OLE_LPCSTR client, OLE_LPCSTR document);
W16API OLESTATUS OleSetBounds(LPOLEOBJECT, const RECT*);
W16API OLESTATUS OleGetData(LPOLEOBJECT, OLECLIPFORMAT, HANDLE*);
W16API OLESTATUS OleQueryType(LPOLEOBJECT, LONG*);
W16API OLESTATUS OleQueryReleaseStatus(LPOLEOBJECT);
W16API OLESTATUS OleQueryReleaseError(LPOLEOBJECT);

// The defaults an object handler forwards to (OLECLI's ordinals 110 to 116), with the
// arguments of the calls above.
W16API OLESTATUS DefLoadFromStream(LPOLESTREAM, OLE_LPCSTR protocol, LPOLECLIENT, LHCLIENTDOC,
                                   OLE_LPCSTR object_name, LPOLEOBJECT*);
W16API OLESTATUS DefCreateFromClip(OLE_LPCSTR protocol, LPOLECLIENT, LHCLIENTDOC,
                                   OLE_LPCSTR object_name, LPOLEOBJECT*, OLEOPT_RENDER,
                                   OLECLIPFORMAT);
W16API OLESTATUS DefCreateLinkFromClip(OLE_LPCSTR protocol, LPOLECLIENT, LHCLIENTDOC,
                                       OLE_LPCSTR object_name, LPOLEOBJECT*, OLEOPT_RENDER,
                                       OLECLIPFORMAT);
W16API OLESTATUS DefCreateFromTemplate(OLE_LPCSTR protocol, LPOLECLIENT, OLE_LPCSTR template_name,
                                       LHCLIENTDOC, OLE_LPCSTR object_name, LPOLEOBJECT*,
                                       OLEOPT_RENDER, OLECLIPFORMAT);
W16API OLESTATUS DefCreate(OLE_LPCSTR protocol, LPOLECLIENT, OLE_LPCSTR class_name, LHCLIENTDOC,
                           OLE_LPCSTR object_name, LPOLEOBJECT*, OLEOPT_RENDER, OLECLIPFORMAT);
W16API OLESTATUS DefCreateFromFile(OLE_LPCSTR protocol, LPOLECLIENT, OLE_LPCSTR class_name,
                                   OLE_LPCSTR file, LHCLIENTDOC, OLE_LPCSTR object_name,
                                   LPOLEOBJECT*, OLEOPT_RENDER, OLECLIPFORMAT);
W16API OLESTATUS DefCreateLinkFromFile(OLE_LPCSTR protocol, LPOLECLIENT, OLE_LPCSTR class_name,
                                       OLE_LPCSTR file, OLE_LPCSTR item, LHCLIENTDOC,
                                       OLE_LPCSTR object_name, LPOLEOBJECT*, OLEOPT_RENDER,
                                       OLECLIPFORMAT);
