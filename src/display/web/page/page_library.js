// What the program's C++ calls on the page: keeping and drawing the frames, and telling the
// page that a run ended or failed. The page's script (page.js) keeps the state they share.
mergeInto(LibraryManager.library, {
  page_keep_picture: function (index, rgba) {
    Module.page.keepPicture(index, HEAPU8.subarray(rgba, rgba + 512 * 384 * 4));
  },
  page_show_picture: function (index) {
    Module.page.showPicture(index);
  },
  page_ended: function () {
    Module.page.ended();
  },
  page_failed: function (reason) {
    Module.page.failed(UTF8ToString(reason));
  },
});
