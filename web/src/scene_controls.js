// The viewer's controls below the picture: play and the time slider, the
// toggle of hidden objects and saved views, the camera looked through.
import { element } from './dom.js';

// `sayNone`: a model without animation says so (else nothing shows).
export function showAnimationControls(container, viewer, { sayNone = true } = {}) {
  if (viewer.duration <= 0) {
    container.replaceChildren(...(sayNone ? [element('span', { className: 'quiet' }, 'No animation.')] : []));
    return;
  }
  const play = element('button', { type: 'button', id: 'play', 'aria-pressed': 'false' }, 'Play');
  const slider = element('input', { type: 'range', id: 'time', min: 0, max: viewer.duration,
                                    step: viewer.duration / 200, value: 0 });
  const label = element('label', { htmlFor: 'time' }, 'Time');
  const shown = element('output', { htmlFor: 'time', id: 'time-shown' }, '0.00 s');
  play.addEventListener('click', () => {
    if (viewer.playing) viewer.pause();
    else viewer.play();
    play.setAttribute('aria-pressed', String(viewer.playing));
    play.textContent = viewer.playing ? 'Pause' : 'Play';
  });
  slider.addEventListener('input', () => viewer.setTime(Number(slider.value)));
  viewer.onTime = (time) => {
    slider.value = String(time);
    shown.textContent = `${time.toFixed(2)} s`;
  };
  container.replaceChildren(play, label, slider, shown);
}

export function showCameraChoice(container, viewer) {
  const parts = [];
  if (viewer.leftOut.length > 0) {
    const toggle = element('input', { type: 'checkbox', id: 'show-left-out' });
    toggle.addEventListener('change', () => viewer.showLeftOut(toggle.checked));
    // Counted as objects: a left-out object's own nodes beneath it are one with it.
    const count = viewer.leftOut.filter((object) => !viewer.leftOut.includes(object.parent)).length;
    parts.push(element('label', {}, toggle, ` Hidden objects and saved views (${count})`));
  }
  if (viewer.cameras.length > 0) {
    const choice = element('select', { id: 'camera' },
      element('option', { value: '' }, 'Free view'),
      viewer.cameras.map(({ name, savedView }, index) =>
        element('option', { value: String(index) }, `${name || 'camera'}${savedView ? ' (saved view)' : ''}`)));
    choice.addEventListener('change', () => {
      viewer.lookThrough(choice.value === '' ? null : viewer.cameras[Number(choice.value)].camera);
    });
    parts.push(element('label', {}, 'Look through ', choice));
  }
  container.replaceChildren(...parts);
}
