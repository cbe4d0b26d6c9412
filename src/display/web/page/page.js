// The page around the program: draws the frames the program keeps on the canvas, hands it the
// browser's input, calls it back when its next step is due, and shows its end and failures.
Module.page = (function () {
  'use strict';
  var canvas = document.getElementById('picture');
  var context = canvas.getContext('2d', { alpha: false });
  var startAgain = document.getElementById('start-again');
  var failure = document.getElementById('failure');
  var pictures = [];
  var running = false;
  var timer = null;
  var turnPosted = false;
  // Turns sooner than a timer can give (browsers hold nested timers to 4 ms or more) come
  // through a message to the page itself, with no such floor.
  var shortTurns = new MessageChannel();
  var kTimerFloor = 4;

  function keepPicture(index, rgba) {
    var holder = document.createElement('canvas');
    holder.width = canvas.width;
    holder.height = canvas.height;
    holder.getContext('2d', { alpha: false })
      .putImageData(new ImageData(new Uint8ClampedArray(rgba), canvas.width, canvas.height), 0, 0);
    pictures[index] = holder;
  }

  function showPicture(index) {
    context.drawImage(pictures[index], 0, 0);
  }

  function stopTurns() {
    running = false;
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
  }

  function turn() {
    timer = null;
    if (!running) {
      return;
    }
    var due = Module._page_run_due_steps();
    if (due < 0) {
      return;
    }
    var wait = due - performance.now();
    if (wait >= kTimerFloor) {
      timer = setTimeout(turn, Math.ceil(wait));
    } else if (!turnPosted) {
      turnPosted = true;
      shortTurns.port2.postMessage(null);
    }
  }
  shortTurns.port1.onmessage = function () {
    turnPosted = false;
    turn();
  };

  function start() {
    failure.hidden = true;
    canvas.classList.remove('ended');
    startAgain.hidden = true;
    Module._page_start();
    running = true;
    turn();
  }

  function ended() {
    stopTurns();
    pictures = [];
    canvas.classList.add('ended');
    startAgain.hidden = false;
    // The keyboard that ended the cycle can start it again.
    if (document.activeElement === canvas) {
      startAgain.focus({ preventScroll: true });
    }
  }

  function failed(reason) {
    stopTurns();
    if (failure.hidden) {
      failure.textContent = 'The engine cycle cannot play: ' + reason;
      failure.hidden = false;
    }
  }

  // A position on the canvas in its own pixels; beyond its edges while the pointer is held.
  function position(event) {
    var box = canvas.getBoundingClientRect();
    return {
      x: (event.clientX - box.left) * canvas.width / box.width,
      y: (event.clientY - box.top) * canvas.height / box.height,
    };
  }

  canvas.addEventListener('pointerdown', function (event) {
    canvas.focus({ preventScroll: true });
    var at = position(event);
    if (Module._page_pointer_down(event.button, at.x, at.y, Math.floor(event.timeStamp) >>> 0)) {
      canvas.setPointerCapture(event.pointerId);
    }
  });
  canvas.addEventListener('pointermove', function (event) {
    // Every movement the browser saw, not only the last one before this frame.
    var moves = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
    if (moves.length === 0) {
      moves = [event];
    }
    moves.forEach(function (move) {
      var at = position(move);
      Module._page_pointer_move(at.x, at.y);
    });
  });
  canvas.addEventListener('pointerup', function (event) {
    var at = position(event);
    Module._page_pointer_up(event.button, at.x, at.y);
  });
  canvas.addEventListener('pointercancel', function () {
    // The browser took the pointer over (a touch scroll, say): no button is held any more.
    for (var button = 0; button < 5; ++button) {
      Module._page_pointer_up(button, -1, -1);
    }
  });
  // The right button drags as on the desktop, so the menu stays shut.
  canvas.addEventListener('contextmenu', function (event) {
    event.preventDefault();
  });
  canvas.addEventListener('keydown', function (event) {
    // The page's and the browser's shortcuts keep their keys.
    if (event.ctrlKey || event.metaKey || event.isComposing ||
        (event.altKey && !event.getModifierState('AltGraph'))) {
      return;
    }
    if (Module.ccall('page_key_down', 'number', ['string'], [event.key])) {
      event.preventDefault();
    }
  });
  startAgain.addEventListener('click', function () {
    start();
    canvas.focus({ preventScroll: true });
  });

  Module.onRuntimeInitialized = function () {
    // A page of its own gives the picture the keyboard at once; a page it is part of keeps its own focus.
    if (window.top === window) {
      canvas.focus({ preventScroll: true });
    }
    start();
  };
  Module.onAbort = function (what) {
    failed('this browser cannot run it (' + what + ')');
  };
  if (typeof WebAssembly !== 'object') {
    failed('this browser has no WebAssembly');
  }

  return { keepPicture: keepPicture, showPicture: showPicture, ended: ended, failed: failed };
})();
